"""StrategyBase and the engine-backed ApiBase functions before any start-up."""
import json
import os
import subprocess
import sys
import textwrap

import kolvex3 as k
from loopback_ports import refused_port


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


def test_a_failed_start_raises_the_code_s_message_from_init_and_returns_the_code_from_init_old(tmp_path):
    # The login server's port refuses connects: the start-up fails at the login, before the engine
    # is ready.
    with refused_port() as closed_port:
        config = tmp_path / "config.json"
        config.write_text(json.dumps({"instance_id": "FAILBI", "user": "tester", "passwd": "not-a-real-secret",
                                      "host": "127.0.0.1", "port": closed_port, "loglevel": "NONE"}))
        result = run_in_fresh_interpreter(f"""
            import kolvex3 as k

            class Strategy(k.StrategyBase):
                def on_terminate(self, exit_info):
                    print("TERMINATE", exit_info.code)

            def strategy():
                made = Strategy()
                made.regAnalyzerCpp("on_terminate", "main", made, Strategy.on_terminate)
                return made

            try:
                strategy().init({str(tmp_path)!r}, open({str(config)!r}).read())
                print("STARTED")
            except RuntimeError as error:
                print("RAISED", error)
            k.StrategyBase.cleanState()
            print("RETURNED", strategy().initOld({str(config)!r}))
            k.StrategyBase.cleanState()
            print("MISSING", strategy().initOld({str(tmp_path / "no-such-config.json")!r}))
        """)
    assert result.returncode == 0, result.stdout + result.stderr
    lines = result.stdout.splitlines()
    returned = [int(line.split()[1]) for line in lines if line.startswith("RETURNED ")]
    assert len(returned) == 1 and returned[0] != 0, result.stdout
    code = returned[0]
    assert f"RAISED {k.DataApiBase.error_code_to_msg(code)}" in lines, result.stdout
    assert k.DataApiBase.error_code_to_msg(code).endswith(f" eno={code}")
    assert "MISSING 60001" in lines
    assert not any(line.startswith("TERMINATE") for line in lines), result.stdout


def test_the_loop_of_an_engine_that_no_start_started_is_refused_at_once(tmp_path):
    # Nothing could ever end such a loop: it waited until the process was killed.
    result = run_in_fresh_interpreter(f"""
        import kolvex3 as k

        def wait():
            try:
                print("RETURNED", k.StrategyBase().waitForShutDown())
            except RuntimeError as error:
                print("REFUSED", error)

        wait()  # no start at all
        print("MISSING", k.StrategyBase().initOld({str(tmp_path / "no-such-config.json")!r}))
        wait()  # a start that failed before it started anything
        k.StrategyBase.doterminate(True)
        wait()  # an ended engine: its loop returns at once
    """)
    assert result.returncode == 0, result.stdout + result.stderr
    refused = ("REFUSED no strategy engine was started, so there is no run to wait for: call waitForShutDown "
               "after init or initOld succeeded")
    lines = [line for line in result.stdout.splitlines() if line.split(" ")[0] in ("REFUSED", "RETURNED", "MISSING")]
    assert lines == [refused, "MISSING 60001", refused, "RETURNED 0"], result.stdout
