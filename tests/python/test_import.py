import sys


def test_import_brings_numpy_with_it():
    sys.modules.pop("numpy", None)
    import kolvex3

    assert kolvex3.__doc__.startswith("kolvex3")
    assert "numpy" in sys.modules
