"""Puts the built kolvex3 module on sys.path for the Python tests."""
import os
import pathlib
import sys

_default_module_dir = pathlib.Path(__file__).resolve().parents[2] / "build" / "python"
sys.path.insert(0, os.environ.get("KOLVEX3_MODULE_DIR", str(_default_module_dir)))
