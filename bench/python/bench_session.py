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
BAR_KEYS = ["symbol", "tradeDate", "timeStop", "timeSpan", "high", "low", "open", "close", "volume", "turnover",
            "totalVolume", "totalTurnover", "preClose", "position", "settle", "preSettle", "isSuspended", "timeStr"]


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


def bar_numbers(bar_dicts):
    """The values of each bar dict in BAR_KEYS order: what a pure-Python baseline starts from."""
    return [tuple(bar[key] for key in BAR_KEYS) for bar in bar_dicts]


def pure_python_bar_dicts(numbers):
    """The bar dicts built by a Python loop from the numbers: the baseline of the bar-dict forms."""
    return [{"symbol": n[0], "tradeDate": n[1], "timeStop": n[2], "timeSpan": n[3], "high": n[4], "low": n[5],
             "open": n[6], "close": n[7], "volume": n[8], "turnover": n[9], "totalVolume": n[10],
             "totalTurnover": n[11], "preClose": n[12], "position": n[13], "settle": n[14], "preSettle": n[15],
             "isSuspended": n[16], "timeStr": n[17]}
            for n in numbers]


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
