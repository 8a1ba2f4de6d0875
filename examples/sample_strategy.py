#!/usr/bin/env python3
"""A moving-average cross on the one-minute bars of two stocks, run by kolvex3.

The strategy holds LOT shares of a stock while the average close of its last FAST bars is above
the average of its last SLOW bars, and none otherwise. Beside it, a small analyzer counts the bars
of the same stocks and reports them at the end.

    python3 examples/sample_strategy.py CONFIG_FILE [SYMBOL ...]

CONFIG_FILE is the JSON configuration: the login server ("host", "port"), the credentials
("user", "passwd", "token"), the instance id ("instance_id"; ending in "BI" for a back-test) and
optionally the data and bar hosts ("data_host", "data_port", "bar_host", "bar_port"). The logs go
to the "logs" folder beside it. The exit status is 0 only when the run ended normally.

Besides the configuration file, a strategy sets two run parameters through kolvex3.init_param: the
symbol pool of each API object (here "main": the stocks it trades), before init, and the
pre-market time, in on_initialize (the server's configuration, which arrives during init,
replaces what was set before). When on_initialize returns, the pool is checked: an empty pool, an
unknown symbol or a missing pre-market time fails init.
"""
import argparse
import collections
import pathlib
import sys

import kolvex3
from analyzer_api import AnalyzerApi

FAST = 2
SLOW = 4
LOT = 100
DEFAULT_SYMBOLS = ["600000.CS", "000001.CS"]
PRE_MARKET_TIME = "09:00"


def average(values):
    return sum(values) / len(values)


class MovingAverageCross(AnalyzerApi, kolvex3.StrategyBase):
    """The strategy: its own callbacks, and the API object for its orders."""

    CALLBACKS = ("on_initialize", "on_before_market_open", "on_bar", "on_order_update", "on_terminate")

    def __init__(self, name, symbols):
        kolvex3.StrategyBase.__init__(self)
        AnalyzerApi.__init__(self, name)
        self.symbols = list(symbols)
        self.closes = {symbol: collections.deque(maxlen=SLOW) for symbol in self.symbols}
        self.holding = set()
        self.fills = 0
        self.exit_info = None
        for callback in self.CALLBACKS:
            self.regAnalyzerCpp(callback, name, self, getattr(type(self), callback))
        kolvex3.StrategyBase.initApi(name, self)

    def on_initialize(self):
        kolvex3.init_param.setPreMarketTime(PRE_MARKET_TIME)
        self.setRequireBars(kolvex3.ETimeSpan.MIN_1, SLOW)
        self.setFocusSymbols(self.symbols)
        print(f"[{self.name}] initialised: {', '.join(self.symbols)}, fast {FAST}, slow {SLOW} bars")

    def on_before_market_open(self, trade_date):
        # A new trade date starts with an empty focus list.
        self.setFocusSymbols(self.symbols)

    def on_bar(self, bar):
        closes = self.closes.get(bar.symbol)
        if closes is None:
            return
        closes.append(bar.close)
        if len(closes) < SLOW:
            return
        fast, slow = average(list(closes)[-FAST:]), average(closes)
        wants_long = fast > slow
        if wants_long == (bar.symbol in self.holding):
            return
        qty = LOT if wants_long else 0
        print(f"[{self.name}] {bar.timeStr} {bar.symbol} close {bar.close:.2f} fast {fast:.3f} "
              f"slow {slow:.3f} -> target {qty}")
        self.targetPosition(bar.symbol, qty)
        if wants_long:
            self.holding.add(bar.symbol)
        else:
            self.holding.discard(bar.symbol)

    def on_order_update(self, update):
        self.fills += 1
        print(f"[{self.name}] order {update.symbol} qty {update.qty:g} status {update.ordStatus} "
              f"filled {update.cumQty:g} at {update.avgPx:.2f}")

    def on_terminate(self, exit_info):
        self.exit_info = exit_info
        print(f"[{self.name}] terminated with code {exit_info.code}: {exit_info.msg}; "
              f"{self.fills} order updates, holding {sorted(self.holding) or 'nothing'}")


class BarCounter(AnalyzerApi):
    """An analyzer: counts the bars of the stocks it focuses on."""

    def __init__(self, name, symbols, strategy):
        AnalyzerApi.__init__(self, name)
        self.symbols = list(symbols)
        self.counts = collections.Counter()
        for callback in ("on_initialize", "on_before_market_open", "on_bar", "on_terminate"):
            strategy.regAnalyzerCpp(callback, name, self, getattr(type(self), callback))

    def on_initialize(self):
        self.setFocusSymbols(self.symbols)

    def on_before_market_open(self, trade_date):
        self.setFocusSymbols(self.symbols)

    def on_bar(self, bar):
        self.counts[bar.symbol] += 1

    def on_terminate(self, exit_info):
        seen = ", ".join(f"{symbol} {self.counts[symbol]}" for symbol in self.symbols)
        print(f"[{self.name}] bars seen: {seen}")


def run(config_path, symbols):
    # The symbol pool of the API object "main".
    kolvex3.init_param.setSymbols("main", symbols)
    strategy = MovingAverageCross("main", symbols)
    counter = BarCounter("counter", symbols, strategy)
    strategy.init(str(config_path.parent), config_path.read_text(encoding="utf-8"))
    strategy.waitForShutDown()
    completed = strategy.exit_info is not None and strategy.exit_info.code == 0
    return completed and sum(counter.counts.values()) > 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("config", type=pathlib.Path, help="the JSON configuration file")
    parser.add_argument("symbols", nargs="*", default=DEFAULT_SYMBOLS, help="the stocks to trade")
    arguments = parser.parse_args()
    return 0 if run(arguments.config.resolve(), arguments.symbols) else 1


if __name__ == "__main__":
    sys.exit(main())
