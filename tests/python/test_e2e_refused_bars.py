"""A back-test whose bar host keeps sending a group that cannot be used, end to end against the
test peers: the preparation asks again up to the retry count, then the run ends through the exit
path with the code that names the fault, shown on the console; the day never begins on made-up
history."""
import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

RECORDER = TESTS_DIR / "recording_strategy.py"
RETRIES = 2
BAR_SET_REQUEST = 3203


@pytest.mark.parametrize("fault, code, message", [
    ("out-of-order", 208, "Invalid K line data eno=208"),
    ("not-decoding", 11, "Data decompression failed eno=11"),
])
def test_a_reply_refused_after_every_retry_ends_the_back_test_with_its_code(tmp_path, fault, code, message):
    peers = PeersProgram(tmp_path / "peers", record=True, bar_fault=fault)
    try:
        result = run_python(RECORDER, peers.write_config(fetch_data_retry_count=RETRIES))
        record = peers.record()
    finally:
        peers.stop()
    output = result.stdout
    assert result.returncode == 0, output + result.stderr
    refused = [line for line in output.splitlines() if line.startswith("Get tradedate bars refused!")]
    assert len(refused) == 1 and refused[0].endswith("|" + message), output
    assert output.count(f"Strategy exit exception !!!code={code}[{message}]\n") == 1, output
    terminations = [line.split()[2] for line in output.splitlines() if line.startswith("CALL onTerminate")]
    assert terminations == [str(code)], output
    assert "CALL onBeforeMarketOpen" not in output, output
    # The first request and its retries, for the first day; nothing after the exit request.
    assert sum(event.peer == "bar" and event.event_id == BAR_SET_REQUEST for event in record) == 1 + RETRIES
