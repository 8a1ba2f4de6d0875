"""A strategy that reaches its target through VWAP orders, for the run tests.

    python3 vwap_strategy.py CONFIG_FILE TIME_SPAN TARGET

It matches on one-minute bars and, inside "onInitialize", asks for algorithmic orders with slots of
TIME_SPAN seconds ("ALGO" and whether they are on is printed before the first day); on its first
bar it targets TARGET of that bar's symbol with "vwap". Every bar prints "BAR symbol time" and
every order update "ORDER symbol qty".
"""
import pathlib
import sys

import kolvex3
from analyzer_api import AnalyzerApi

SYMBOLS = ["600000.CS", "000001.CS"]


class VwapStrategy(AnalyzerApi, kolvex3.StrategyBase):
    CALLBACKS = ("on_initialize", "on_before_market_open", "on_bar", "on_order_update")

    def __init__(self, time_span, target):
        kolvex3.StrategyBase.__init__(self)
        AnalyzerApi.__init__(self, "main")
        self.time_span = time_span
        self.target = target
        self.ordered = False
        self.announced = False
        for callback in self.CALLBACKS:
            self.regAnalyzerCpp(callback, "main", self, getattr(type(self), callback))
        kolvex3.StrategyBase.initApi("main", self)

    def on_initialize(self):
        # The test server's start-up record carries no match interval nor pre-market time: set
        # them again.
        kolvex3.init_param.setMatchInterval(60)
        kolvex3.init_param.setPreMarketTime("09:00")
        param = kolvex3.AlgoParam()
        param.on = True
        param.time_span = self.time_span
        param.avg_count = 2
        self.set_vwap_algrithm(param)
        self.setFocusSymbols(SYMBOLS)

    def on_before_market_open(self, trade_date):
        self.setFocusSymbols(SYMBOLS)
        if not self.announced:
            self.announced = True
            print("ALGO", kolvex3.init_param.getAlgrParam().on, flush=True)

    def on_bar(self, bar):
        print("BAR", bar.symbol, bar.timeStr, flush=True)
        if not self.ordered:
            self.ordered = True
            kolvex3.ApiBase.targetPositionAlgo("", "vwap", bar.symbol, self.target, kolvex3.EPositionSide.LONG)

    def on_order_update(self, update):
        print("ORDER", update.symbol, f"{update.qty:g}", flush=True)


def main():
    config = pathlib.Path(sys.argv[1]).resolve()
    kolvex3.init_param.setSymbols("main", SYMBOLS)
    # Analyzers register their group settings only under a match interval of bars.
    kolvex3.init_param.setMatchInterval(60)
    strategy = VwapStrategy(int(sys.argv[2]), float(sys.argv[3]))
    strategy.init(str(config.parent), config.read_text(encoding="utf-8"))
    strategy.waitForShutDown()


if __name__ == "__main__":
    main()
