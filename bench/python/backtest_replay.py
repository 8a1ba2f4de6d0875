"""A back-test replay of 10^6 ticks from the peers into a Python strategy whose onTick does
nothing, against a pure Python loop that calls the same bound method 10^6 times.

    python3 bench/python/backtest_replay.py      (KOLVEX3_MODULE_DIR: the built module's folder)

The replay runs in a process of its own (replay_run.py); its rate is the quotes over the seconds
of the dispatch loop. Prints both rates and the ratio of the times (goal: at most 3).
"""
import json
import pathlib
import subprocess
import sys
import time

from bench_session import kolvex3
from silent_strategy import SilentStrategy

QUOTES = 1_000_000
HERE = pathlib.Path(__file__).resolve().parent


def replay(quotes):
    """The figures of one replay in a fresh process (replay_run.py)."""
    output = subprocess.run([sys.executable, str(HERE / "replay_run.py"), str(quotes)], check=True,
                            capture_output=True, text=True).stdout
    return json.loads(output.splitlines()[-1])


def loop_seconds(quotes):
    on_tick = SilentStrategy(["600000.CS"], live=False).on_tick
    quote = kolvex3.Quote()
    start = time.perf_counter()
    for _ in range(quotes):
        on_tick(quote)
    return time.perf_counter() - start


def main():
    measured = replay(QUOTES)
    baseline = loop_seconds(QUOTES)
    print(f"back-test replay of {QUOTES:,} ticks into onTick: {QUOTES / measured['seconds']:,.0f} quotes/s; "
          f"pure Python loop calling the same bound method: {QUOTES / baseline:,.0f} calls/s; "
          f"ratio {measured['seconds'] / baseline:.2f}x the loop's time (goal <= 3)")


if __name__ == "__main__":
    main()
