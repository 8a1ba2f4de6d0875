"""Puts the built kolvex3 module on sys.path for the Python tests, and the fixtures they share."""
import os
import pathlib
import sys

import pytest

_default_module_dir = pathlib.Path(__file__).resolve().parents[2] / "build" / "python"
sys.path.insert(0, os.environ.get("KOLVEX3_MODULE_DIR", str(_default_module_dir)))


@pytest.fixture
def clean_strategy_state():
    """The module's strategy state (engine, data store, run parameters) cleaned before and after
    the test, so that no test sees what another left."""
    import kolvex3

    kolvex3.StrategyBase.cleanState()
    yield
    kolvex3.StrategyBase.cleanState()


@pytest.fixture
def peers(tmp_path):
    """The test peers program for one test, stopped after it."""
    from peers_program import PeersProgram

    program = PeersProgram(tmp_path / "peers")
    yield program
    program.stop()
