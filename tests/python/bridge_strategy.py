"""A back-test whose strategy prints what the bridge does around it, one line per finding, for
the bridge tests:

    python3 bridge_strategy.py CONFIG_FILE

Two analyzers: "main" (the strategy, its own API object) focuses on the first symbol, takes part
in group ends and sets a position target at its first tick or bar; "watcher" focuses on nothing
and is registered for ticks, bars and group ends, but takes no part in group ends. The symbol
pool and the required bars come from "main"'s setRequireData.
"""
import pathlib
import sys

import kolvex3
from analyzer_api import AnalyzerApi

SYMBOLS = ["600000.CS", "000001.CS"]
# What the bridge binds on every API object once all "onInitialize" callbacks have run.
API_NAMES = ["targetPosition", "targetPercent", "target_position", "target_percent", "getFieldsOneDay",
             "getFieldsRangeDays", "getFieldsCountDays", "getStockFinFields", "getBarsHistory",
             "get_bars_history", "get_value_field", "get_table_field", "get_finance_field",
             "getTableFieldOneDay", "getTableFieldRangeDays", "getTableFieldCountDays"]


def say(*words):
    """One line with one write: the engine's threads print at the same time."""
    sys.stdout.write(" ".join(map(str, words)) + "\n")
    sys.stdout.flush()


class Watcher(AnalyzerApi):
    def on_tick(self, quote):
        say("DATA", self.name, quote.symbol)

    def on_bar(self, bar):
        say("DATA", self.name, bar.symbol)

    def on_handle_data(self, time_ms):
        say("GROUP", self.name)


class BridgeStrategy(AnalyzerApi, kolvex3.StrategyBase):
    def __init__(self):
        kolvex3.StrategyBase.__init__(self)
        AnalyzerApi.__init__(self, "main")
        self.ordered = False
        for callback in ("on_initialize", "on_before_market_open", "on_tick", "on_bar", "on_handle_data",
                         "on_order_update"):
            self.regAnalyzerCpp(callback, "main", self, getattr(type(self), callback))
        self.watcher = Watcher("watcher")
        for callback in ("on_tick", "on_bar", "on_handle_data"):
            self.regAnalyzerCpp(callback, "watcher", self.watcher, getattr(Watcher, callback))
        kolvex3.StrategyBase.initApi("main", self)

    def on_initialize(self):
        say("API_BOUND_IN_INITIALIZE", *[name for name in API_NAMES if hasattr(self, name)])
        # After the server's static configuration, which replaced the local one.
        kolvex3.init_param.setPreMarketTime("09:00")
        kolvex3.init_param.setMatchInterval(60)
        self.setRequireData([], SYMBOLS, [], [(kolvex3.ETimeSpan.MIN_1, 4)])
        say("POOL", *kolvex3.init_param.getSymbolSets("main"), "|", *kolvex3.init_param.getSymbols("main"))
        # The group-only flag comes before the group-mode flag.
        kolvex3.ApiBase.setGroupMode("main", 10000, False, True)
        kolvex3.ApiBase.setGroupMode("watcher", 10000, True, False)

    def on_before_market_open(self, trade_date):
        self.setFocusSymbols(SYMBOLS[:1])

    def on_tick(self, quote):
        self.on_data(quote.symbol)

    def on_bar(self, bar):
        self.on_data(bar.symbol)

    def on_data(self, symbol):
        say("DATA", "main", symbol)
        if self.ordered:
            return
        self.ordered = True
        say("API_MISSING_AFTER_INITIALIZE", *[name for name in API_NAMES if not hasattr(self, name)])
        say("GET_BARS_NOW_OUTSIDE_GROUPS", hasattr(self, "get_bars_now"))
        self.try_history(kolvex3.ETimeSpan.MIN_1)
        self.try_history(kolvex3.ETimeSpan.MIN_5)
        self.try_registering()
        self.targetPosition(symbol, 100)
        say("ORDERED", symbol)

    def try_history(self, span):
        try:
            self.getBarsHistory(SYMBOLS[0], span, 2)
            say("HISTORY", int(span), "served")
        except RuntimeError as error:
            say("HISTORY", int(span), "refused:", error)

    def try_registering(self):
        """Registrations from inside a callback are refused, and the run goes on."""
        attempts = [lambda: kolvex3.StrategyBase.initApi("intruder", self.watcher),
                    lambda: self.regAnalyzerCpp("on_bar", "intruder", self.watcher, Watcher.on_bar)]
        for attempt in attempts:
            try:
                attempt()
                say("REGISTERED")
            except RuntimeError:
                say("REFUSED")

    def on_handle_data(self, time_ms):
        say("GROUP", "main", hasattr(self, "get_bars_now"))

    def on_order_update(self, update):
        say("ORDER_UPDATE", update.symbol)


def main():
    config = pathlib.Path(sys.argv[1]).resolve()
    strategy = BridgeStrategy()
    strategy.init(str(config.parent), config.read_text(encoding="utf-8"))
    say("ENDED", strategy.waitForShutDown())


if __name__ == "__main__":
    main()
