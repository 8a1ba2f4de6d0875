"""The strategy the run benchmarks drive: it focuses the scenario's stocks and its onTick does
nothing, so that what is measured is the way of a quote from the wire to the callback."""
import pathlib
import sys
import time

from bench_session import REPOSITORY, kolvex3

sys.path.insert(2, str(REPOSITORY / "examples"))
from analyzer_api import AnalyzerApi  # noqa: E402

CALLBACKS = ("on_initialize", "on_before_market_open", "on_tick")


class SilentStrategy(AnalyzerApi, kolvex3.StrategyBase):
    def __init__(self, symbols, live):
        kolvex3.StrategyBase.__init__(self)
        AnalyzerApi.__init__(self, "main")
        self.symbols = symbols
        self.live = live
        for callback in CALLBACKS:
            self.regAnalyzerCpp(callback, "main", self, getattr(type(self), callback))
        kolvex3.StrategyBase.initApi("main", self)

    def on_initialize(self):
        # After the server's configuration, which replaced the local one; the pool is checked
        # against it when this returns.
        kolvex3.init_param.setPreMarketTime("09:00")
        if self.live:
            # After the server's static configuration, which replaced the local one.
            kolvex3.init_param.setMatchInterval(60)
        self.setRequireBars(kolvex3.ETimeSpan.MIN_1, 4)
        self.setFocusSymbols(self.symbols)

    def on_before_market_open(self, trade_date):
        self.setFocusSymbols(self.symbols)

    def on_tick(self, quote):
        pass


def run(strategy, config_path):
    """Starts the strategy with the configuration and runs its loop to the end; returns the
    seconds the loop ran."""
    config_path = pathlib.Path(config_path)
    kolvex3.init_param.setSymbols("main", strategy.symbols)
    strategy.init(str(config_path.parent), config_path.read_text(encoding="utf-8"))
    start = time.perf_counter()
    strategy.waitForShutDown()
    return time.perf_counter() - start
