"""A back-test whose bar host serves every bar group as a newer writer makes it (one more field in
each bar and in the group), end to end against the test peers: the groups read as the ones they
extend, so the run asks the bar host as often as against a host of today's records, reaches every
bar and ends with onTerminate 0."""
import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

RECORDER = TESTS_DIR / "recording_strategy.py"
BAR_SET_REQUEST = 3203


def back_test(folder, **peer_options):
    """One back-test of two days: (its console lines of the strategy's calls, the bar-set requests)."""
    peers = PeersProgram(folder, record=True, **peer_options)
    try:
        result = run_python(RECORDER, peers.write_config(fetch_data_retry_count=2))
        record = peers.record()
    finally:
        peers.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    calls = [line for line in result.stdout.splitlines() if line.startswith("CALL ")]
    requests = sum(event.peer == "bar" and event.event_id == BAR_SET_REQUEST for event in record)
    return calls, requests


def test_a_back_test_over_groups_with_newer_fields_runs_as_over_todays_groups(tmp_path):
    calls, requests = back_test(tmp_path / "newer", bar_fields="newer")
    control_calls, control_requests = back_test(tmp_path / "control")
    assert calls[-1] == "CALL onTerminate 0 DEMOBI 2", calls
    assert any(call.startswith("CALL onBar ") for call in calls), calls
    assert calls == control_calls
    assert requests == control_requests
