import os
import subprocess
import sys


def test_import_brings_numpy_with_it():
    # A fresh interpreter: the other tests have imported both modules already.
    code = ("import sys; import kolvex3; "
            "assert kolvex3.__doc__.startswith('kolvex3'); assert 'numpy' in sys.modules")
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    subprocess.run([sys.executable, "-c", code], check=True, env=environment)
