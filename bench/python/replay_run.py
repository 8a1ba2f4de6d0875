"""One back-test replay of QUOTES ticks into the silent strategy, in a process of its own so that
its peak memory is its own; prints one JSON line: the quotes, the seconds of the loop and the
process's peak resident memory in KiB.

    python3 bench/python/replay_run.py QUOTES      (a multiple of 50: 10 days x 5 stocks)
"""
import json
import pathlib
import sys
import tempfile

from bench_session import kolvex3
from peers_program import PeersProgram
from silent_strategy import SilentStrategy, run

DAYS = 10
# The fixture's stocks, which the peers quote in this order.
STOCKS = ["600000.CS", "000001.CS", "600519.CS", "600087.CS", "601360.CS"]


def peak_resident_kib():
    with open("/proc/self/status", encoding="ascii") as status:
        return int(next(line for line in status if line.startswith("VmHWM:")).split()[1])


def main():
    quotes = int(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="kolvex3-bench-") as folder:
        peers = PeersProgram(pathlib.Path(folder) / "peers", days=DAYS, symbols=len(STOCKS),
                             groups=quotes // (DAYS * len(STOCKS)), quote_span=0)
        try:
            config = peers.write_config(loglevel="ERROR")
            seconds = run(SilentStrategy(STOCKS, live=False), config)
        finally:
            peers.stop()
    print(json.dumps({"quotes": quotes, "seconds": seconds, "peak_kib": peak_resident_kib()}))
    kolvex3.StrategyBase.cleanState()


if __name__ == "__main__":
    main()
