"""Quote to onTick over loopback in a live run, p50 and p99, against the round trip of the bare
epoll echo of the transport benchmark (bench/util/net/SocketAsync.cpp), measured in the same run.

    python3 bench/python/quote_latency.py      (KOLVEX3_MODULE_DIR: the built module's folder)

The peers' strategy server pushes ticks 500 us apart, each carrying in lastTurnover the monotonic
clock's microseconds at its write to the socket; onTick takes the difference to its own clock.
The echo's round trips are paced alike, so that like the quotes each one finds the threads on
its way asleep; the ratios are taken to that paced echo (goal: at most 1.3), and the
back-to-back echo is shown beside it.

The two are alike in their wake-ups: a quote wakes the engine's I/O thread and then its loop
thread (the one hand-over between threads that the engine adds, since callbacks run on the
interpreter's thread), a round trip wakes the echo server's thread and then the client's.
"""
import json
import pathlib
import subprocess
import tempfile
import time

from bench_session import kolvex3
from peers_program import MODULE_DIR, PeersProgram
from silent_strategy import SilentStrategy, run

TICKS, WARM_UP, GAP_US = 5000, 200, 500
ECHO_BENCHMARK = MODULE_DIR.parent / "bench" / "bench_util_net_SocketAsync"


class LatencyStrategy(SilentStrategy):
    """Asks the peers for the stamped ticks once the day has started, notes each tick's delay and
    asks for the exit after the last."""

    def __init__(self, peers):
        super().__init__(["600000.CS", "000001.CS"], live=True)
        self.peers = peers
        self.delays_us = []

    def on_before_market_open(self, trade_date):
        super().on_before_market_open(trade_date)
        self.peers.command(f"stamped {TICKS} {GAP_US}")

    def on_tick(self, quote):
        self.delays_us.append(time.monotonic_ns() / 1e3 - quote.lastTurnover)
        if len(self.delays_us) == TICKS:
            self.peers.command("exit")


def percentiles(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2], ordered[int(0.99 * (len(ordered) - 1))]


def quote_to_ontick():
    with tempfile.TemporaryDirectory(prefix="kolvex3-bench-") as folder:
        peers = PeersProgram(pathlib.Path(folder) / "peers", scenario="live", commands=True)
        try:
            strategy = LatencyStrategy(peers)
            run(strategy, peers.write_config(instance_id="DEMOSR", loglevel="ERROR"))
        finally:
            peers.stop()
    kolvex3.StrategyBase.cleanState()
    return percentiles(strategy.delays_us[WARM_UP:])


def bare_echo_round_trip(pause_us):
    """p50 and p99 of the bare echo's round trip with `pause_us` between round trips."""
    output = subprocess.run([str(ECHO_BENCHMARK), f"--benchmark_filter=BM_BareEpollEchoRoundTrip/.*/pause_us:{pause_us}/",
                             "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    counters = json.loads(output)["benchmarks"][0]
    return counters["p50_us"], counters["p99_us"]


def main():
    quote_p50, quote_p99 = quote_to_ontick()
    paced_p50, paced_p99 = bare_echo_round_trip(GAP_US)
    back_to_back_p50, back_to_back_p99 = bare_echo_round_trip(0)
    print(f"quote to onTick over loopback: p50 {quote_p50:.1f} us, p99 {quote_p99:.1f} us; "
          f"bare epoll echo round trip {GAP_US} us apart: p50 {paced_p50:.1f} us, p99 {paced_p99:.1f} us; "
          f"ratios p50 {quote_p50 / paced_p50:.2f}x, p99 {quote_p99 / paced_p99:.2f}x (goal <= 1.3); "
          f"back to back: p50 {back_to_back_p50:.1f} us, p99 {back_to_back_p99:.1f} us "
          f"(ratios {quote_p50 / back_to_back_p50:.2f}x, {quote_p99 / back_to_back_p99:.2f}x)")


if __name__ == "__main__":
    main()
