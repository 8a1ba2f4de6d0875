"""A strategy's own data calls after an exit request, end to end against the test peers. Every
back-test ends with the server's exit notice, so onTerminate always runs after an exit request:
its calls fetch from the bar host as at any other time (a day the run never prepared included),
also when the strategy itself asked for the exit with doterminate(False). Each such call makes one
attempt, whatever fetch_data_retry_count says, and a second Ctrl-C ends the one in flight and the
run with it."""
import signal
import subprocess

import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, BackgroundPython, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

RECORDER = TESTS_DIR / "recording_strategy.py"
BAR_SET_REQUEST = 3203
RETRIES = 2
# The day whose bars the recording strategy's onTerminate asks for ("bars-at-exit").
EXIT_DAY = "20181211"


@pytest.mark.parametrize("behaviours", [[], ["terminate-later"]], ids=["exit-notice", "doterminate"])
def test_on_terminate_fetches_a_days_bars_after_the_exit_request(peers, behaviours):
    result = run_python(RECORDER, peers.write_config(), "bars-at-exit", *behaviours)
    output = result.stdout
    assert result.returncode == 0, output + result.stderr
    assert [line.split()[2] for line in output.splitlines() if line.startswith("CALL onTerminate")] == ["0"], output
    # The stock's one-minute bars of a whole day, fetched after the exit was requested.
    assert [line for line in output.splitlines() if line.startswith("EXIT BARS")] == ["EXIT BARS 600519.CS=240"], output


def bar_requests(record, day=None):
    """The bar-set requests the bar host received, those of one trade date when given."""
    return [event for event in record if event.peer == "bar" and event.event_id == BAR_SET_REQUEST
            and (day is None or event.detail.split()[0] == day)]


def exit_bars_lines(output):
    return [line for line in output.splitlines() if line.startswith("EXIT BARS")]


def test_on_terminate_asks_the_bar_host_once_after_the_exit_request(tmp_path):
    # Every bar request is answered "not ready": the preparation's first day never comes, and
    # Ctrl-C ends the run; the bars onTerminate asks for are refused at their first attempt.
    peers = PeersProgram(tmp_path / "peers", record=True, bar_fault="not-ready")
    try:
        config = peers.write_config(fetch_data_retry_count=RETRIES)
        with BackgroundPython(RECORDER, config, "interruptible", "bars-at-exit") as run:
            run.wait_for_line("RUNNING")
            peers.wait_for_record(bar_requests)
            run.process.send_signal(signal.SIGINT)
            result = run.finish()
        record = peers.record()
    finally:
        peers.stop()
    output = result.stdout
    assert result.returncode == 0, output + result.stderr
    assert exit_bars_lines(output) == ["EXIT BARS FAILED Pulling data failed: 8"], output
    # One attempt, not the first one and its retries.
    assert len(bar_requests(record, EXIT_DAY)) == 1, record


def test_a_second_ctrl_c_ends_the_fetch_on_terminate_waits_for_and_the_run(tmp_path):
    # The bar host never answers; a request waits a minute for its reply.
    time_out_ms = 60000
    peers = PeersProgram(tmp_path / "peers", record=True, bar_fault="held")
    try:
        config = peers.write_config(time_out=time_out_ms)
        with BackgroundPython(RECORDER, config, "interruptible", "bars-at-exit") as run:
            run.wait_for_line("RUNNING")
            peers.wait_for_record(bar_requests)
            run.process.send_signal(signal.SIGINT)
            peers.wait_for_record(lambda record: bar_requests(record, EXIT_DAY))
            run.process.send_signal(signal.SIGINT)
            try:
                # Well before the request's time-out could have ended it.
                result = run.finish(timeout=time_out_ms / 1000 * 0.75)
            except subprocess.TimeoutExpired:
                pytest.fail("the second Ctrl-C left the run waiting for the bar host")
    finally:
        peers.stop()
    output = result.stdout
    assert result.returncode == 0, output + result.stderr
    assert [line.split()[2] for line in output.splitlines() if line.startswith("CALL onTerminate")] == ["9990"], output
    assert output.count("Strategy exit exception !!!code=9990[") == 1, output
    assert exit_bars_lines(output) == ["EXIT BARS FAILED Pulling data failed: 9999"], output
