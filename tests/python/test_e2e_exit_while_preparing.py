"""A back-test whose bar host does not deliver the first day's bars, end to end against the test
peers: an exit request (Ctrl-C, or the close of the bar connection) ends the run at once with its
code, however long the preparation of the day would still wait and retry; the preparation's
progress bar ends with "terminate" before the strategy prints."""
import signal
import subprocess
import time

import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, BackgroundPython, PeersProgram

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

RECORDER = TESTS_DIR / "recording_strategy.py"
# The wait for a bar reply, and the pause after a not-ready one. A run that waits for the
# preparation instead of acting on the exit lasts at least this long after the request.
TIME_OUT_MS = 60000
BAR_SET_REQUEST = 3203
CTRL_C = 9990
CLOSED = -1


def asked_for_bars(record):
    return any(event.peer == "bar" and event.event_id == BAR_SET_REQUEST for event in record)


@pytest.mark.parametrize("fault, code", [("held", CTRL_C), ("not-ready", CTRL_C), ("close", CLOSED)])
def test_an_exit_request_ends_a_back_test_waiting_for_its_first_days_bars(tmp_path, fault, code):
    peers = PeersProgram(tmp_path / "peers", record=True, bar_fault=fault)
    try:
        config = peers.write_config(time_out=TIME_OUT_MS)
        with BackgroundPython(RECORDER, config, "interruptible") as run:
            run.wait_for_line("RUNNING")
            peers.wait_for_record(asked_for_bars)
            if code == CTRL_C:
                run.process.send_signal(signal.SIGINT)
            try:
                # Well before the first time-out or retry pause could have ended.
                result = run.finish(timeout=TIME_OUT_MS / 1000 * 0.75)
            except subprocess.TimeoutExpired:
                pytest.fail("the run waited for the bar host instead of ending")
    finally:
        peers.stop()
    output = result.stdout
    assert result.returncode == 0, output + result.stderr
    assert output.count(f"Strategy exit exception !!!code={code}[") == 1, output
    terminations = [line.split()[2] for line in output.splitlines() if line.startswith("CALL onTerminate")]
    assert terminations == [str(code)], output
    # The day whose bars never came did not begin.
    assert "CALL onBeforeMarketOpen" not in output, output
    # The preparation's pass was stopped: its progress line ends with "terminate" before the
    # strategy is told, whose lines start on lines of their own, and the bar is never drawn on
    # to 100 % (no day's bars came). The output keeps the bar's "\r".
    told = output.index("CALL onTerminate")
    assert "terminate\n" in output[:told], repr(output)
    assert output[told - 1] == "\n", repr(output)
    assert "100 %" not in output, repr(output)
