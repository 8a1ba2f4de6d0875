"""StrategyBase and the engine-backed ApiBase functions before any start-up."""
import os
import subprocess
import sys
import textwrap

import kolvex3 as k


def run_in_fresh_interpreter(code):
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    # Only a hanging loop would come near the bound.
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=environment,
                          capture_output=True, text=True, timeout=120)


def test_a_fresh_engine_answers_from_its_initial_state():
    k.StrategyBase.cleanState()
    assert k.ApiBase.getTradeDate() == 0
    assert k.ApiBase.isBackTest() is True
    assert k.ApiBase.sendCustomMsg("no strategy server yet") is None
    strategy = k.StrategyBase()
    assert strategy.regAnalyzerCpp("onQuote", "alpha", strategy, print) is None


def test_an_engine_terminated_at_once_ends_its_loop_and_exits_cleanly():
    result = run_in_fresh_interpreter("""
        import kolvex3 as k

        class Strategy(k.StrategyBase):
            def on_bar(self, bar):
                pass

        strategy = Strategy()
        strategy.regAnalyzerCpp("on_bar", "alpha", strategy, Strategy.on_bar)
        k.StrategyBase.doterminate(True)
        assert strategy.waitForShutDown() == 0
        k.StrategyBase.cleanState()
        print("done")
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[-1] == "done"
