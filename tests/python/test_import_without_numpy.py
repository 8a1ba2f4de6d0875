"""The module refuses to import, and registers nothing, where numpy's C interface does not load."""
import os
import pathlib
import subprocess
import sys

import pytest

import kolvex3

MODULE_DIR = pathlib.Path(kolvex3.__file__).resolve().parent

# Imports the module and prints how the import ended: the ImportError's text, or the docs of every
# attribute of DataApiBase (whose signatures name numpy.ndarray) when it succeeded.
IMPORT_AND_READ_DOCS = """
import importlib.util
import sys
print("numpy found:", importlib.util.find_spec("numpy") is not None)
try:
    import kolvex3
except ImportError as error:
    print("refused:", error)
    print("registered:", "kolvex3" in sys.modules)
else:
    docs = [getattr(kolvex3.DataApiBase, name).__doc__ for name in dir(kolvex3.DataApiBase)]
    print("docs:", len(docs), "ndarray:", "numpy.ndarray" in kolvex3.DataApiBase.processAdjusting.__doc__)
"""

REFUSAL = ("kolvex3 needs numpy in the interpreter that imports it, and numpy's C interface did not load "
           "({reason}); install numpy for this interpreter (Debian: the package python3-numpy)")


def import_in_child(*search_path, isolated):
    """Runs the import in a fresh interpreter; `isolated` (-S) leaves out the site folders, which
    hold this system's numpy, so that only `search_path` is searched besides the standard library."""
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(map(str, search_path)))
    environment.pop("PYTHONHOME", None)
    options = ["-S"] if isolated else []
    return subprocess.run([sys.executable, *options, "-c", IMPORT_AND_READ_DOCS], env=environment,
                          capture_output=True, text=True, timeout=120)


# No numpy at all, and a numpy package that imports but has no compiled core, as a broken or
# partial install leaves it.
@pytest.mark.parametrize("fake_numpy", [False, True], ids=["no-numpy", "numpy-without-its-core"])
def test_without_numpy_the_import_raises_and_registers_nothing(tmp_path, fake_numpy):
    if fake_numpy:
        (tmp_path / "numpy").mkdir()
        (tmp_path / "numpy" / "__init__.py").write_text("")
    result = import_in_child(MODULE_DIR, tmp_path, isolated=True)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.splitlines() == [
        f"numpy found: {fake_numpy}",
        "refused: " + REFUSAL.format(reason="numpy.core.umath failed to import"),
        "registered: False",
    ], result.stdout + result.stderr


def test_with_numpy_the_import_and_every_signature_work():
    result = import_in_child(MODULE_DIR, isolated=False)
    assert result.returncode == 0, result.stdout + result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "numpy found: True"
    assert lines[1].startswith("docs: ") and lines[1].endswith(" ndarray: True"), result.stdout
