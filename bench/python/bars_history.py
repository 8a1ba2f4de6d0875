"""The strategy's bar history as dicts from the warm cache against the same dicts built in Python.

    python3 bench/python/bars_history.py      (KOLVEX3_MODULE_DIR: the built module's folder)

Runs a back-test against the test peers; on its first bar, whose HISTORY_BARS one-minute bars
before it the run has already prepared in the local cache, measures ApiBase.getBarsHistoryDF
for those bars (the cache read, the alignment to the bar slots and the dicts), and as the
baseline the same list of dicts built by a Python loop from the same numbers. Prints both rates
and the ratio of the times.
"""
import pathlib
import sys
import tempfile

from bench_session import REPOSITORY, bar_numbers, best_seconds, kolvex3, pure_python_bar_dicts, report

sys.path.insert(0, str(REPOSITORY / "examples"))

from history_strategy import HISTORY_BARS, run  # noqa: E402
from peers_program import PeersProgram  # noqa: E402

# Calls per timed run: one call of 240 bars is too short to time alone.
CALLS = 200


def measure(bar):
    query = lambda: kolvex3.ApiBase.getBarsHistoryDF(bar.symbol, 60, HISTORY_BARS, 0, 0)  # noqa: E731
    bars = query()
    numbers = bar_numbers(bars)
    assert len(bars) == HISTORY_BARS and pure_python_bar_dicts(numbers) == bars

    def history_calls():
        for _ in range(CALLS):
            query()

    def pure_python_calls():
        for _ in range(CALLS):
            pure_python_bar_dicts(numbers)

    report(f"getBarsHistoryDF({HISTORY_BARS}) from the warm cache, {CALLS} calls", best_seconds(history_calls),
           best_seconds(pure_python_calls), CALLS * len(bars), "bars")


def main():
    kolvex3.DataApiBase.setLogLevel("ERROR")
    with tempfile.TemporaryDirectory(prefix="kolvex3-bench-") as folder:
        peers = PeersProgram(pathlib.Path(folder) / "peers")
        try:
            run(peers.write_config(), measure)
        finally:
            peers.stop()


if __name__ == "__main__":
    main()
