"""A strategy run end to end against the test peers, each run in a fresh interpreter."""
import pytest

import run_leftovers
from peers_program import EXAMPLES_DIR, PEERS_BINARY, TESTS_DIR, PeersProgram, run_python

import kolvex3


def engine_start_is_built():
    try:
        kolvex3.StrategyBase().init("", "")
    except NotImplementedError:
        return False
    except RuntimeError:  # "config is empty!"
        return True
    finally:
        kolvex3.StrategyBase.cleanState()
    return True


pytestmark = [pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built"),
              pytest.mark.skipif(not engine_start_is_built(), reason="this build cannot start an engine")]

RECORDER = TESTS_DIR / "recording_strategy.py"


def calls(stdout):
    return [line.split()[1] for line in stdout.splitlines() if line.startswith("CALL ")]


def lines_starting(stdout, head):
    return [line for line in stdout.splitlines() if line.startswith(head)]


def threads_after(stdout):
    return int(lines_starting(stdout, "THREADS")[0].split()[2])


@pytest.fixture(scope="module")
def threads_of_a_normal_run(tmp_path_factory):
    """The threads a completed run leaves (the process-wide services: the socket core)."""
    program = PeersProgram(tmp_path_factory.mktemp("normal"))
    try:
        result = run_python(RECORDER, program.write_config())
    finally:
        program.stop()
    assert result.returncode == 0, result.stderr
    return threads_after(result.stdout)


def test_a_back_test_runs_to_its_results_with_the_callbacks_in_order(peers):
    result = run_python(RECORDER, peers.write_config())
    assert result.returncode == 0, result.stderr
    seen = calls(result.stdout)
    assert seen[0] == "onInitialize"
    assert "onBar" in seen and "onOrderUpdate" in seen
    assert seen.index("onBar") < seen.index("onOrderUpdate")
    assert seen[-1] == "onTerminate" and seen.count("onTerminate") == 1
    assert lines_starting(result.stdout, "CALL onTerminate")[0].split()[2:] == ["0", "DEMOBI", "2"]
    assert "[BackTest Result]" in result.stdout


def test_the_same_back_test_twice_gives_the_same_callbacks(tmp_path):
    outputs = []
    for attempt in range(2):
        program = PeersProgram(tmp_path / f"peers{attempt}")
        try:
            result = run_python(RECORDER, program.write_config())
        finally:
            program.stop()
        assert result.returncode == 0, result.stderr
        outputs.append(lines_starting(result.stdout, "CALL "))
    assert outputs[0] == outputs[1]


def test_a_callback_that_raises_ends_the_run_with_its_exception(peers, threads_of_a_normal_run):
    result = run_python(RECORDER, peers.write_config(), "raise")
    assert result.returncode == 0, result.stderr
    assert lines_starting(result.stdout, "RAISED") == ["RAISED ValueError True"]
    assert "onTerminate" not in calls(result.stdout)
    assert threads_after(result.stdout) <= threads_of_a_normal_run


def test_ctrl_c_ends_the_run_once_with_code_9990(peers, threads_of_a_normal_run):
    result = run_python(RECORDER, peers.write_config(), "ctrl-c")
    assert result.returncode == 0, result.stderr
    assert result.stdout.count("code=9990") == 1
    assert lines_starting(result.stdout, "CALL onTerminate")[0].split()[2] == "9990"
    assert "KeyboardInterrupt after the run" in result.stdout
    assert threads_after(result.stdout) <= threads_of_a_normal_run


def test_a_refused_back_test_start_ends_the_run_as_failed_with_the_servers_code(tmp_path):
    program = PeersProgram(tmp_path / "peers", refuse_start=401)
    try:
        result = run_python(RECORDER, program.write_config())
    finally:
        program.stop()
    assert result.returncode == 0, result.stderr
    # Each line is looked for as a whole written text: the back-test preparation thread prints its
    # progress at the same time, and its pieces may land at the start of a line of the strategy.
    output = result.stdout
    assert output.count("CALL onTerminate") == 1, output
    assert "CALL onTerminate 401 " in output, output
    assert "EXIT MESSAGE BackTest Date Range Invalid. eno=401\n" in output, output
    assert "Strategy exit exception !!!code=401[BackTest Date Range Invalid. eno=401]\n" in output, output
    # Told at once: nothing of the replay reaches the strategy.
    assert "CALL onBeforeMarketOpen" not in output and "CALL onBar" not in output, output


@pytest.mark.parametrize("behaviour, told", [("terminate-later", True), ("terminate-now", False)])
def test_doterminate_from_a_callback(peers, behaviour, told, threads_of_a_normal_run):
    result = run_python(RECORDER, peers.write_config(), behaviour)
    assert result.returncode == 0, result.stderr
    terminations = lines_starting(result.stdout, "CALL onTerminate")
    assert [line.split()[2] for line in terminations] == (["0"] if told else [])
    assert "Strategy exit exception" not in result.stdout
    assert threads_after(result.stdout) <= threads_of_a_normal_run


def test_two_runs_in_one_process_with_clean_state(tmp_path):
    first = PeersProgram(tmp_path / "first")
    second = PeersProgram(tmp_path / "second")
    try:
        result = run_python(RECORDER, first.write_config(), "twice", second.write_config())
    finally:
        first.stop()
        second.stop()
    assert result.returncode == 0, result.stderr
    assert calls(result.stdout).count("onInitialize") == 2
    assert [line.split()[2] for line in lines_starting(result.stdout, "CALL onTerminate")] == ["0", "0"]


def test_the_sample_strategy_completes_its_back_test(peers):
    result = run_python(EXAMPLES_DIR / "sample_strategy.py", peers.write_config())
    assert result.returncode == 0, result.stdout + result.stderr
    assert "[main] initialised" in result.stdout and "[counter] bars seen" in result.stdout
    assert "[BackTest Result]" in result.stdout


@pytest.fixture(scope="module")
def run_then_acts_after_its_end(tmp_path_factory):
    """A back-test whose strategy, once the run has ended, targets a position from another thread
    and starts itself and a new strategy object again (without cleanState)."""
    folder = tmp_path_factory.mktemp("after_end")
    program = PeersProgram(folder / "peers")
    temporary = run_leftovers.temporary_folder(folder)
    try:
        config = program.write_config()
        result = run_python(RECORDER, config, "after-end", TMPDIR=str(temporary))
    finally:
        program.stop()
    attempts = {line.split()[1]: line.split(maxsplit=2)[2] for line in lines_starting(result.stdout, "AFTER-END ")}
    return result, attempts, config.parent, temporary


def test_a_start_on_an_ended_engine_is_refused_opens_nothing_and_exits_cleanly(run_then_acts_after_its_end):
    result, attempts, folder, temporary = run_then_acts_after_its_end
    assert result.returncode == 0, result.stdout + result.stderr
    refusal = "the strategy engine has ended and cannot be started again: call StrategyBase.cleanState() first"
    assert (attempts["init-same"], attempts["init-new"]) == (refusal, refusal)
    assert calls(result.stdout).count("onInitialize") == 1
    run_leftovers.assert_nothing_left(result.stdout, folder, temporary)


def test_a_start_of_a_strategy_object_whose_engine_clean_state_replaced_is_refused(run_then_acts_after_its_end):
    result, attempts, _, _ = run_then_acts_after_its_end
    assert attempts["init-same-after-clean-state"] == (
        "this strategy object belongs to an engine that StrategyBase.cleanState() replaced and cannot be started: "
        "create a new StrategyBase"), result.stdout + result.stderr


def test_starts_that_fail_before_anything_opened_leave_the_engine_startable(peers):
    result = run_python(RECORDER, peers.write_config(), "failed-starts-first")
    assert result.returncode == 0, result.stdout + result.stderr
    assert lines_starting(result.stdout, "FAILED-START") == ["FAILED-START empty config is empty!",
                                                             "FAILED-START missing-file 60001"]
    assert calls(result.stdout)[0] == "onInitialize"
    assert lines_starting(result.stdout, "CALL onTerminate")[0].split()[2:] == ["0", "DEMOBI", "2"]


def test_a_position_target_after_the_end_says_that_the_strategy_has_ended(run_then_acts_after_its_end):
    _, attempts, _, _ = run_then_acts_after_its_end
    assert attempts["target"] == "the strategy has ended: nothing more can be sent to the strategy server"


@pytest.mark.parametrize("behaviour, text", [
    ("pool=", "'symbols' and 'symbol_sets' can not be blank at the same time!"),
    ("pool=600000.CS,NOSUCH.CS", "unsupport symbol !symbol: 'NOSUCH.CS'"),
    ("no-pre-market", "before market open is not setting !"),
])
def test_the_symbol_pool_of_an_api_object_is_checked_when_the_strategy_starts(peers, behaviour, text):
    result = run_python(RECORDER, peers.write_config(), behaviour)
    assert result.returncode == 0, result.stdout + result.stderr
    assert lines_starting(result.stdout, "INIT-FAILED") == ["INIT-FAILED " + text]
    assert calls(result.stdout) == ["onInitialize"]
