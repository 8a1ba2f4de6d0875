"""Imports the modules named on the command line in that order, kolvex3 and the tests' neighbour
module (a second Boost.Python module, in the folder given first), then prints how a C++ failure
of each reaches Python: a line "RAISED", the module, the exception's type and its arguments (in
ASCII)."""
import importlib
import sys


def outcome(call):
    try:
        call()
    except Exception as error:  # every failure is what is printed
        return f"{type(error).__name__} {ascii(error.args)}"
    return "nothing"


sys.path.insert(0, sys.argv[1])
modules = {name: importlib.import_module(name) for name in sys.argv[2:]}
print("RAISED neighbour_module", outcome(lambda: modules["neighbour_module"].look_up("alpha")), flush=True)
# The store's refusal, its text carrying a byte that is not UTF-8.
print("RAISED kolvex3", outcome(lambda: modules["kolvex3"].ApiBase.focusOrPositionSymbol("alpha", b"\xffNOSUCH.CS")),
      flush=True)
