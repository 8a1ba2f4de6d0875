"""A stand-alone data session end to end against the test peers: the login, the base data, bars
from the bar host and a field from the data host, in the order the peers must see them; after the
release nothing of the session is left behind. The session runs in a fresh interpreter."""
import pytest

import run_leftovers
from peer_record import first_index
from peers_program import PEERS_BINARY, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

LOGIN, BASE_DATA, BAR_SET, DAILY_FIELD = 123, 3450, 3203, 3454

SESSION = """
import sys
import kolvex3
import run_leftovers

data = kolvex3.DataApiBase
before = run_leftovers.snapshot()
data.initialize(sys.argv[1], "tester", "not-a-real-secret", "127.0.0.1", int(sys.argv[2]), "", [],
                ["600000.CS", "000001.CS"], ["pe"], "", False)
days = data.getTradeDates("CS", 20190102, 20190108, ("D", 1))
bars = data.getRangeDaysBarsDF(days[0], days[1], ["600000.CS"], 0, 60, True)
columns = data.getFieldsRangeDays("600000.CS", ["pe"], days[0], days[-1], True)
print("DAYS", *days)
print("BARS", len(bars), bars[0]["timeStr"], bars[-1]["timeStr"])
print("FIELD ROWS", len(columns["pe"]))
data.release()
run_leftovers.report(before)
"""


@pytest.fixture(scope="module")
def session(tmp_path_factory):
    """One session: (its result, the peers' record, its data folder, its TMPDIR)."""
    folder = tmp_path_factory.mktemp("session")
    peers = PeersProgram(folder / "peers", record=True)
    temporary = run_leftovers.temporary_folder(folder)
    script = folder / "session.py"
    script.write_text(SESSION, encoding="utf-8")
    try:
        result = run_python(script, folder / "data", peers.ports["login"], cwd=folder, TMPDIR=str(temporary))
        record = peers.record()
    finally:
        peers.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    return result, record, folder / "data", temporary


def test_the_queries_answer_from_the_peers(session):
    result, _, _, _ = session
    lines = result.stdout.splitlines()
    assert "DAYS 20190102 20190103 20190104 20190107 20190108" in lines
    bars = next(line for line in lines if line.startswith("BARS ")).split()
    assert int(bars[1]) > 0 and bars[2].startswith("20190102-") and bars[3].startswith("20190103-")
    assert "FIELD ROWS 5" in lines


def test_the_login_comes_first_then_the_base_data_then_the_queries(session):
    _, record, _, _ = session
    login = first_index(record, "login", LOGIN)
    assert all(event.peer == "login" for event in record[:login])
    base_data = first_index(record, "data", BASE_DATA)
    assert login < base_data < first_index(record, "bar", BAR_SET)
    assert base_data < first_index(record, "data", DAILY_FIELD)
    assert all(event.peer != "strategy" for event in record)


def test_the_release_leaves_no_thread_descriptor_or_temporary_file(session):
    result, _, folder, temporary = session
    run_leftovers.assert_nothing_left(result.stdout, folder, temporary)
