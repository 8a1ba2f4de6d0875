"""A strategy that prints every callback it receives, one "CALL" line each, for the run tests.

    python3 recording_strategy.py CONFIG_FILE [BEHAVIOUR ...]

Behaviours: "live" (a live run matching one-minute bars; its configuration names a live
instance), "raise" (the first bar raises ValueError), "terminate-later" / "terminate-now" (the
first bar calls doterminate(False) / doterminate(True)), "ctrl-c" (the first bar sends SIGINT to
the process twice), "twice CONFIG2" (a second run in the same process after cleanState, against
the peers of the second configuration), "after-end" (once the run has ended: a position target
from another thread, and a start of the same strategy object and of a new one, each printing
the error it met, then after cleanState a start of the same strategy object), "pool=SYMBOL,..."
(the analyzer's symbol pool instead of the usual one; empty: none), "sets=CODE,..." (the
analyzer's symbol sets; by default none), "no-pre-market" (no
pre-market time is set), "failed-starts-first" (before its start, the strategy object is started
with an empty configuration and with a missing configuration file, printing what each gave),
"half-applied-first" (before its start, the strategy object is started with its configuration
plus a daily close time of 10:00 and a "fetch_data_retry_count" that is not a number, which fails
after the other keys were read; it prints the error and the configuration that Python sees before
and after), "timed-notice" (onInitialize sets a closing time of 15:00 and five-minute matching, so
that a live day registers the timed bar notice at the closing time),
"server-texts" (onInitialize prints the analyzer's values "ratio", "window", "label" and "raw";
order updates and the exit print their records' texts; texts escaped), "interruptible" (Ctrl-C
is the engine's to act on, as in "ctrl-c", but nothing sends it), "bars-at-exit" (onTerminate
asks for one day's one-minute bars of a stock outside the pool, a day the run never prepared,
and prints "EXIT BARS" with the number of bars per symbol, or the error it met). A start that fails prints
"INIT-FAILED" and the error; one that succeeds prints "RUNNING" before the run's loop starts.

Like any strategy, it sets its symbol pool and its pre-market time through init_param; the
pre-market time in on_initialize, after the server's configuration has replaced the local one.
"""
import json
import os
import pathlib
import signal
import sys
import threading
import time
import traceback

import kolvex3
import run_leftovers
from analyzer_api import AnalyzerApi

SYMBOLS = ["600000.CS", "000001.CS"]
PRE_MARKET_TIME = "09:00"
CLOSING_TIME = "15:00"


def say(*words):
    """Prints the words as one line with one write: the engine prints from its other threads at the
    same time, and the interpreter may run unbuffered, where print writes each word on its own."""
    sys.stdout.write(" ".join(map(str, words)) + "\n")
    sys.stdout.flush()


def escaped(text):
    """The text with every character outside ASCII written as its escape (U+FFFD as \\ufffd)."""
    return text.encode("ascii", "backslashreplace").decode("ascii")


class RecordingStrategy(AnalyzerApi, kolvex3.StrategyBase):
    CALLBACKS = ("on_initialize", "on_before_market_open", "on_tick", "on_bar", "on_order_update", "on_terminate")

    def __init__(self, behaviours):
        kolvex3.StrategyBase.__init__(self)
        AnalyzerApi.__init__(self, "main")
        self.behaviours = behaviours
        self.bars = 0
        self.ordered = False
        for callback in self.CALLBACKS:
            self.regAnalyzerCpp(callback, "main", self, getattr(type(self), callback))
        kolvex3.StrategyBase.initApi("main", self)

    def on_initialize(self):
        if "no-pre-market" not in self.behaviours:
            kolvex3.init_param.setPreMarketTime(PRE_MARKET_TIME)
        if "live" in self.behaviours:
            # After the server's static configuration, which replaced the local one.
            kolvex3.init_param.setMatchInterval(60)
        if "timed-notice" in self.behaviours:
            kolvex3.init_param.setClosingTime(CLOSING_TIME)
            kolvex3.init_param.setMatchInterval(300)
        self.setRequireBars(kolvex3.ETimeSpan.MIN_1, 4)
        self.setFocusSymbols(SYMBOLS)
        say("CALL onInitialize")
        if "server-texts" in self.behaviours:
            api = kolvex3.ApiBase
            say("VALUES", api.getValueAsDouble("main", "ratio"), api.getValueAsLong("main", "window"),
                escaped(api.getValueAsString("main", "label")), escaped(api.getValueAsString("main", "raw")))

    def on_before_market_open(self, trade_date):
        self.setFocusSymbols(SYMBOLS)
        say("CALL onBeforeMarketOpen", trade_date)

    def on_tick(self, quote):
        say("CALL onTick", quote.symbol, f"{quote.last:.2f}")
        self.target_once(quote.symbol)

    def on_bar(self, bar):
        self.bars += 1
        say("CALL onBar", bar.symbol, bar.timeStr, f"{bar.close:.2f}")
        if self.bars == 1 and self.act_on_first_bar():
            return
        self.target_once(bar.symbol)

    def target_once(self, symbol):
        """The first tick or bar sets a position target of 100 for its symbol."""
        if not self.ordered:
            self.ordered = True
            self.targetPosition(symbol, 100)

    def act_on_first_bar(self):
        if "raise" in self.behaviours:
            raise ValueError("the strategy failed on its first bar")
        if "terminate-later" in self.behaviours:
            kolvex3.StrategyBase.doterminate(False)
        if "terminate-now" in self.behaviours:
            kolvex3.StrategyBase.doterminate(True)
            return True  # the engine is gone: nothing more to send
        if "ctrl-c" in self.behaviours:
            os.kill(os.getpid(), signal.SIGINT)
            os.kill(os.getpid(), signal.SIGINT)
            # The engine's signal watcher turns the interrupt into the exit event on its own
            # thread. The replay cannot move on while this callback runs, so waiting here lets
            # a slow watcher queue the exit before the server's normal end of the back-test.
            time.sleep(2)
        return False

    def on_order_update(self, update):
        say("CALL onOrderUpdate", update.symbol, f"{update.qty:g}")
        if "server-texts" in self.behaviours:
            say("ORDER TEXT", escaped(repr(update)))

    def on_terminate(self, exit_info):
        say("CALL onTerminate", exit_info.code, exit_info.backTestId, exit_info.dayCount)
        say("EXIT MESSAGE", exit_info.msg)
        if "server-texts" in self.behaviours:
            say("EXIT TEXT", escaped(repr(exit_info)))
        if "bars-at-exit" in self.behaviours:
            say_day_bars(*EXIT_BARS)


# The day, symbols and span of "bars-at-exit": a day before every day the run prepares.
EXIT_BARS = (20181211, ["600519.CS"], 60)


def say_day_bars(trade_date, symbols, span):
    try:
        bars = kolvex3.DataApiBase.getTradeDayBars(trade_date, symbols, span)
    except RuntimeError as error:
        say("EXIT BARS FAILED", error)
        return
    say("EXIT BARS", *[f"{symbol}={len(bars.get(symbol, []))}" for symbol in symbols])


def listed_behaviour(behaviours, name, default):
    """The codes of the behaviour "name=CODE,...", or the default when it is not given."""
    for behaviour in behaviours:
        if behaviour.startswith(name + "="):
            return [code for code in behaviour[len(name) + 1:].split(",") if code]
    return default


def start(strategy, config_path):
    strategy.init(str(config_path.parent), config_path.read_text(encoding="utf-8"))


def run_once(config_path, behaviours):
    kolvex3.init_param.setSymbols("main", listed_behaviour(behaviours, "pool", SYMBOLS))
    symbol_sets = listed_behaviour(behaviours, "sets", [])
    if symbol_sets:
        kolvex3.init_param.setSymbolSets("main", symbol_sets)
    strategy = RecordingStrategy(behaviours)
    if "failed-starts-first" in behaviours:
        start_with_failing_configurations(strategy, config_path)
    if "half-applied-first" in behaviours:
        start_with_a_configuration_that_fails_part_way(strategy, config_path)
    try:
        start(strategy, config_path)
    except RuntimeError as error:
        say("INIT-FAILED", error)
        return
    say("RUNNING")
    try:
        strategy.waitForShutDown()
    except ValueError:
        lines = traceback.format_exc()
        say("RAISED ValueError", "act_on_first_bar" in lines)
    if "after-end" in behaviours:
        act_after_the_end(strategy, config_path)


def start_with_failing_configurations(strategy, config_path):
    """Starts that fail before anything is opened; each prints what it gave."""
    try:
        strategy.init(str(config_path.parent), "")
        say("FAILED-START empty accepted")
    except RuntimeError as error:
        say("FAILED-START empty", error)
    say("FAILED-START missing-file", strategy.initOld(str(config_path.parent / "no-such-config.json")))


def start_with_a_configuration_that_fails_part_way(strategy, config_path):
    """A start whose configuration fails after most of its keys were read; prints its error and
    what Python sees of the configuration before and after it."""
    def say_configuration(when):
        api = kolvex3.ApiBase
        say("CONFIGURATION", when, api.isBackTest(), repr(api.getLoginHost()), repr(api.getConfPath()))

    settings = json.loads(config_path.read_text(encoding="utf-8"))
    settings.update({"force_daily_close_time": "10:00", "fetch_data_retry_count": "many"})
    say_configuration("before")
    try:
        strategy.init(str(config_path.parent), json.dumps(settings))
        say("FAILED-START half-applied accepted")
    except RuntimeError as error:
        say("FAILED-START half-applied", error)
    say_configuration("after")


def act_after_the_end(strategy, config_path):
    """What a strategy may still try once its run has ended; each attempt prints its error."""
    def attempt(name, action):
        try:
            action()
            say("AFTER-END", name, "accepted")
        except RuntimeError as error:
            say("AFTER-END", name, error)

    worker = threading.Thread(target=attempt, args=("target", lambda: strategy.targetPosition(SYMBOLS[0], 100)))
    worker.start()
    worker.join()
    attempt("init-same", lambda: start(strategy, config_path))
    attempt("init-new", lambda: start(RecordingStrategy([]), config_path))
    kolvex3.StrategyBase.cleanState()
    attempt("init-same-after-clean-state", lambda: start(strategy, config_path))


def main():
    config = pathlib.Path(sys.argv[1]).resolve()
    behaviours = sys.argv[2:]
    if "ctrl-c" in behaviours or "interruptible" in behaviours:
        # A process started in the background of a non-interactive shell (as CI may start the
        # tests) inherits SIGINT ignored, and the interpreter keeps it so. The run must hand back
        # whatever handler it found: give it the interpreter's own to find.
        signal.signal(signal.SIGINT, signal.default_int_handler)
    before = run_leftovers.snapshot()
    threads_before = before["threads"]
    run_once(config, behaviours)
    if "twice" in behaviours:
        kolvex3.StrategyBase.cleanState()
        second = pathlib.Path(behaviours[behaviours.index("twice") + 1]).resolve()
        run_once(second, [])
    say("THREADS", threads_before, run_leftovers.threads_after_run(threads_before))
    run_leftovers.report(before)
    if "ctrl-c" in behaviours:
        try:
            os.kill(os.getpid(), signal.SIGINT)
            time.sleep(1)  # the interpreter raises at its next check
            say("NO KeyboardInterrupt")
        except KeyboardInterrupt:
            say("KeyboardInterrupt after the run")


if __name__ == "__main__":
    main()
