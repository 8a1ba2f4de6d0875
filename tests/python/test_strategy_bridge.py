"""The strategy bridge in a back-test against the test peers (bridge_strategy.py, a fresh
interpreter per run): the API objects' methods, the symbol pool and bars of setRequireData, group
ends without an analyzer name, the group-mode flags, the events of a held symbol, and
registrations refused inside a callback."""
import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

STRATEGY = TESTS_DIR / "bridge_strategy.py"


def lines_starting(stdout, head):
    return [line.split()[1:] for line in stdout.splitlines() if line.startswith(head + " ") or line == head]


@pytest.fixture(scope="module", params=[60, 0], ids=["bars", "ticks"])
def run(request, tmp_path_factory):
    """One back-test whose quotes carry one-minute bars or are ticks: its standard output."""
    program = PeersProgram(tmp_path_factory.mktemp("bridge"), quote_span=request.param, positions="reported")
    try:
        result = run_python(STRATEGY, program.write_config())
    finally:
        program.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    assert lines_starting(result.stdout, "ENDED") == [["0"]], result.stdout
    return result.stdout


def test_api_methods_are_bound_only_after_every_initialisation(run):
    assert lines_starting(run, "API_BOUND_IN_INITIALIZE") == [[]]
    assert lines_starting(run, "API_MISSING_AFTER_INITIALIZE") == [[]]


def test_set_require_data_gives_the_pool_and_the_required_bars(run):
    # The run started, and its only symbol pool is this one: without a pool the data preparation
    # refuses to start.
    assert lines_starting(run, "POOL") == [["|", "600000.CS", "000001.CS"]]
    history = lines_starting(run, "HISTORY")
    assert history[0] == ["60", "served"]
    assert history[1][:2] == ["300", "refused:"]
    assert " ".join(history[1][2:]) == "This bar timespan is not required,please call function 'setRequire'!"


def test_group_ends_reach_only_the_analyzers_in_group_mode(run):
    # "main" set (groupOnly False, groupMode True), "watcher" (groupOnly True, groupMode False).
    groups = lines_starting(run, "GROUP")
    assert groups and all(words == ["main", "True"] for words in groups)
    assert lines_starting(run, "GET_BARS_NOW_OUTSIDE_GROUPS") == [["False"]]


def test_a_held_symbol_reaches_every_analyzer(run):
    lines = run.splitlines()
    ordered = lines.index("ORDERED 600000.CS")
    watched = [index for index, line in enumerate(lines) if line.startswith("DATA watcher ")]
    assert watched, run
    assert min(watched) > ordered  # before the position the watcher, focusing on nothing, gets nothing
    assert all(lines[index] == "DATA watcher 600000.CS" for index in watched)
    assert "DATA main 000001.CS" not in lines


def test_registrations_inside_a_callback_are_refused(run):
    assert lines_starting(run, "REFUSED") == [[], []]
    assert lines_starting(run, "REGISTERED") == []
