"""A strategy that asks for its bar history on its first bar, for the history tests and benchmark.

    python3 history_strategy.py CONFIG_FILE

On the first bar it prints one "HISTORY" line: a JSON object that describes the HISTORY_BARS
one-minute bars before that bar (read from the local cache the run has prepared) in the record
and the dict forms, and a refused and an empty query; then it ends the run. `run` lets another
script do its own work on the first bar instead.
"""
import json
import pathlib
import sys

import kolvex3
from analyzer_api import AnalyzerApi

SYMBOLS = ["600000.CS", "000001.CS"]
HISTORY_BARS = 240
BAR_KEYS = ["symbol", "tradeDate", "timeStop", "timeSpan", "high", "low", "open", "close", "volume", "turnover",
            "totalVolume", "totalTurnover", "preClose", "position", "settle", "preSettle", "isSuspended", "timeStr"]


class HistoryStrategy(AnalyzerApi, kolvex3.StrategyBase):
    CALLBACKS = ("on_initialize", "on_before_market_open", "on_bar")

    def __init__(self, on_first_bar):
        kolvex3.StrategyBase.__init__(self)
        AnalyzerApi.__init__(self, "main")
        self.on_first_bar = on_first_bar
        self.asked = False
        for callback in self.CALLBACKS:
            self.regAnalyzerCpp(callback, "main", self, getattr(type(self), callback))
        kolvex3.StrategyBase.initApi("main", self)

    def on_initialize(self):
        # After the server's configuration, which replaced the local one; the pool is checked
        # against it when this returns.
        kolvex3.init_param.setPreMarketTime("09:00")
        self.setRequireBars(kolvex3.ETimeSpan.MIN_1, HISTORY_BARS)
        self.setFocusSymbols(SYMBOLS)

    def on_before_market_open(self, trade_date):
        self.setFocusSymbols(SYMBOLS)

    def on_bar(self, bar):
        if self.asked:
            return
        self.asked = True
        self.on_first_bar(bar)
        kolvex3.StrategyBase.doterminate(False)


def run(config_path, on_first_bar):
    """Runs the back-test of the configuration, calling on_first_bar(bar) on its first bar."""
    kolvex3.init_param.setSymbols("main", SYMBOLS)
    strategy = HistoryStrategy(on_first_bar)
    strategy.init(str(config_path.parent), config_path.read_text(encoding="utf-8"))
    strategy.waitForShutDown()


def refusal(query):
    try:
        query()
    except RuntimeError as error:
        return str(error)
    return None


def describe_history(bar):
    records = kolvex3.ApiBase.getBarsHistory(bar.symbol, 60, HISTORY_BARS, 0, 0)
    dicts = kolvex3.ApiBase.getBarsHistoryDF(bar.symbol, 60, HISTORY_BARS, 0, 0)
    print("HISTORY", json.dumps({
        "bar": bar.timeStr,
        "records": [record.timeStr for record in records],
        "dict keys": sorted({tuple(bar_dict) for bar_dict in dicts}),
        "dicts equal records": [{key: getattr(record, key) for key in BAR_KEYS} for record in records] == dicts,
        "suspended": sum(record.isSuspended for record in records),
        "not required": refusal(lambda: kolvex3.ApiBase.getBarsHistoryDF(bar.symbol, 120, 10, 0, 0)),
        "unknown symbol": kolvex3.ApiBase.getBarsHistoryDF("NOSUCH.CS", 60, 10, 0, 0),
    }), flush=True)


if __name__ == "__main__":
    run(pathlib.Path(sys.argv[1]).resolve(), describe_history)
