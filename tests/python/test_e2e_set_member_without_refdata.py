"""A back-test over an index set, end to end against the test peers, whose base data leaves out
the reference data of a code the set held (600087.CS, a member during the run's dates that has
left the set since): the preparation leaves the code out with one ERROR line, and the run goes
on to its end."""
import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

RECORDER = TESTS_DIR / "recording_strategy.py"
UNKNOWN = "600087.CS"


def test_a_back_test_over_the_set_runs_to_its_end(tmp_path):
    peers = PeersProgram(tmp_path / "peers", days=3, without_refdata=UNKNOWN)
    try:
        config = peers.write_config()
        result = run_python(RECORDER, config, "sets=000300.SET")
    finally:
        peers.stop()
    output = result.stdout
    assert result.returncode == 0, output + result.stderr
    # Three days of four quote groups for each of the two symbols.
    assert sum(line.startswith("CALL onBar ") for line in output.splitlines()) == 24, output
    assert [line.split()[2] for line in output.splitlines() if line.startswith("CALL onTerminate")] == ["0"], output
    # The run logs beside its configuration.
    logged = [line for path in config.parent.rglob("*.log") for line in path.read_text(errors="replace").splitlines()
              if UNKNOWN in line]
    assert len(logged) == 1 and "|ERROR|" in logged[0], logged
