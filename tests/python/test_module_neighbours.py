"""kolvex3 beside another Boost.Python module in one interpreter: the C++ failures of each reach
Python the way that module maps them, whichever of the two is imported first."""
import subprocess
import sys

import pytest

from peers_program import MODULE_DIR, TESTS_DIR, python_environment

# The neighbour module's folder in the build tree (tests/neighbour_module/).
NEIGHBOUR_DIR = MODULE_DIR.parent / "tests" / "neighbour_module"

pytestmark = pytest.mark.skipif(not any(NEIGHBOUR_DIR.glob("neighbour_module*.so")),
                                reason="the neighbour module is not built")


def raised_in_fresh_interpreter(import_order):
    """The "RAISED" lines of module_neighbours.py run with the modules imported in that order."""
    # Only a run that hangs comes near the bound.
    result = subprocess.run([sys.executable, str(TESTS_DIR / "module_neighbours.py"), str(NEIGHBOUR_DIR), *import_order],
                            env=python_environment(), capture_output=True, timeout=600)
    # kolvex3's log lines carry the refused symbol's byte as it came.
    stdout = result.stdout.decode(errors="replace")
    assert result.returncode == 0, stdout + result.stderr.decode(errors="replace")
    return [line for line in stdout.splitlines() if line.startswith("RAISED ")]


@pytest.mark.parametrize("import_order", [["neighbour_module", "kolvex3"], ["kolvex3", "neighbour_module"]],
                         ids=["neighbour_first", "kolvex3_first"])
def test_each_module_keeps_its_own_exception_mapping_in_either_import_order(import_order):
    assert raised_in_fresh_interpreter(import_order) == [
        "RAISED neighbour_module KeyError ('alpha',)",
        "RAISED kolvex3 RuntimeError (\"symbol not exist: '\\ufffdNOSUCH.CS'\",)",
    ]
