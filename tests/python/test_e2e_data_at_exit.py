"""A strategy's own data calls after an exit request, end to end against the test peers. Every
back-test ends with the server's exit notice, so onTerminate always runs after an exit request:
its calls fetch from the bar host as at any other time (a day the run never prepared included),
also when the strategy itself asked for the exit with doterminate(False)."""
import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

RECORDER = TESTS_DIR / "recording_strategy.py"


@pytest.mark.parametrize("behaviours", [[], ["terminate-later"]], ids=["exit-notice", "doterminate"])
def test_on_terminate_fetches_a_days_bars_after_the_exit_request(peers, behaviours):
    result = run_python(RECORDER, peers.write_config(), "bars-at-exit", *behaviours)
    output = result.stdout
    assert result.returncode == 0, output + result.stderr
    assert [line.split()[2] for line in output.splitlines() if line.startswith("CALL onTerminate")] == ["0"], output
    # The stock's one-minute bars of a whole day, fetched after the exit was requested.
    assert [line for line in output.splitlines() if line.startswith("EXIT BARS")] == ["EXIT BARS 600519.CS=240"], output
