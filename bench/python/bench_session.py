"""A data session against the test peers for the Python benchmarks (module and peers of a build)."""
import os
import pathlib
import sys
import tempfile
import time

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, os.environ.get("KOLVEX3_MODULE_DIR", str(REPOSITORY / "build" / "python")))
sys.path.insert(1, str(REPOSITORY / "tests" / "python"))

import kolvex3  # noqa: E402
from peers_program import PeersProgram  # noqa: E402

SYMBOLS = ["600000.CS", "000001.CS"]
FIELDS = ["pe", "turnover_rate"]


class DataSession:
    """Peers started and a data session opened on entry; both ended on exit."""

    def __enter__(self):
        self._folder = tempfile.TemporaryDirectory(prefix="kolvex3-bench-")
        self.peers = PeersProgram(pathlib.Path(self._folder.name) / "peers")
        kolvex3.DataApiBase.setLogLevel("ERROR")
        kolvex3.DataApiBase.initialize(str(pathlib.Path(self._folder.name) / "data"), "bench", "bench-only", "127.0.0.1",
                                       int(self.peers.ports["login"]), "", [], SYMBOLS, FIELDS, "", False)
        return self

    def __exit__(self, *exception):
        kolvex3.DataApiBase.release()
        self.peers.stop()
        self._folder.cleanup()


def best_seconds(action, repeat=7):
    """The fastest of `repeat` runs of `action`, in seconds."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        action()
        best = min(best, time.perf_counter() - start)
    return best


def report(name, measured, baseline, unit_count, unit):
    print(f"{name}: {unit_count / measured:,.0f} {unit}/s, baseline {unit_count / baseline:,.0f} {unit}/s, "
          f"ratio {measured / baseline:.2f}x the baseline's time")
