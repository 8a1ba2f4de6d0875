"""A back-test end to end against the test peers, from the login to the results: the events the
strategy server receives, in order and with their headers, the console blocks, and nothing of the
run left behind. The strategy runs in a fresh interpreter (recording_strategy.py)."""
import pytest

import peer_record
import run_leftovers
from peer_record import HEARTBEAT, first_index, strategy_server_events
from peers_program import PEERS_BINARY, TESTS_DIR, BackgroundPython, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

RECORDER = TESTS_DIR / "recording_strategy.py"
STRATEGY = "DEMOBI"
LOGIN, BASE_DATA = 123, 3450


def synchronous(request, reply):
    return peer_record.synchronous(request, reply, STRATEGY)


# What the strategy server receives from the login to the ready event.
START_UP = (synchronous(2034, 2035) + synchronous(664, 665) + synchronous(2026, 2027)
            + ["1008"]  # the focus list the strategy sets in onInitialize
            + synchronous(685, 686) + synchronous(650, 651) + ["1015"]
            + [f"subscribe {event} {STRATEGY}"
               for event in (1504, 1514, 1502, 1503, 1507, 1508, 1518, 1505, 1506, 1509, 1510, 2003, 2005)]
            + synchronous(2004, 2005)[1:]  # its reply is subscribed already
            + ["1002"])

# Then, per day of the two: the focus list of onBeforeMarketOpen and the end of focus list, and
# one acknowledgement per quote group; the strategy's one position target follows its first bar.
GROUP_ACKS = ["2055"] * 4
REPLAY = ["1008", "1009", "1004 600000.CS 100"] + GROUP_ACKS + ["1008", "1009"] + GROUP_ACKS

# Header of each event: tag, user id, resource name.
HEADERS = {
    2034: (STRATEGY, "", ""),
    664: (STRATEGY, "user-1001", STRATEGY),  # the user id of the login's reply
    2026: (STRATEGY, "", ""),
    650: (STRATEGY, "", STRATEGY),
    1015: (STRATEGY, "tester", STRATEGY),
    2004: (STRATEGY, "", ""),
    1002: (STRATEGY, "tester", STRATEGY),
    1003: (STRATEGY, "tester", STRATEGY),
    1004: (STRATEGY, "tester", STRATEGY),
    2055: (STRATEGY, "tester", STRATEGY),
}

BACK_TEST_INFO = """\
------------------------------------------------------------
BackTest Info:
backTestId                    DEMOBI
commission                    0.0003
startDate                     20190102
endDate                       20190103
"""

BACK_TEST_RESULT = """\
[BackTest Result]-------------------------------------------
backTestId                    DEMOBI
annualizedReturn              0.125
maximumDrawdown               0.05
dayCount                      2
quoteCount                    16
sharpeRatio                   1.5
standardAnnualizedReturn      0
strategyReturn                0
urAsset                       0
volatility                    0
winRatio                      0.5
------------------------------------------------------------
"""


@pytest.fixture(scope="module")
def back_test(tmp_path_factory):
    """One back-test of two days against recording peers: (its result, the peers' record, the
    folder it ran in, its TMPDIR)."""
    folder = tmp_path_factory.mktemp("backtest")
    # The first heartbeat leaves when the heartbeat thread first runs, but the whole replay of two
    # days takes milliseconds, less than a loaded machine may take to schedule that thread: the
    # peers hold the replay until the heartbeat has come, so the run cannot end before it.
    peers = PeersProgram(folder / "peers", record=True, replay_after="heartbeat")
    temporary = run_leftovers.temporary_folder(folder)
    try:
        config = peers.write_config()
        result = run_python(RECORDER, config, TMPDIR=str(temporary))
        record = peers.record()
    finally:
        peers.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    return result, record, config.parent, temporary


def test_the_strategy_server_receives_the_start_up_then_the_replay_in_order(back_test):
    _, record, _, _ = back_test
    received = strategy_server_events(record)
    assert received[:len(START_UP)] == START_UP
    assert received[len(START_UP):] == REPLAY


def test_each_event_carries_its_headers(back_test):
    _, record, _, _ = back_test
    for event in record:
        if event.peer == "strategy" and event.event_id in HEADERS:
            assert (event.tag, event.user, event.resource) == HEADERS[event.event_id], event


def test_the_login_comes_first_and_the_base_data_between_the_strategy_requests_and_the_pool(back_test):
    _, record, _, _ = back_test
    login = first_index(record, "login", LOGIN)
    assert all(event.peer == "login" for event in record[:login])
    base_data = first_index(record, "data", BASE_DATA)
    assert first_index(record, "strategy", 2026) < base_data < first_index(record, "strategy", 685)
    heartbeats = [index for index, event in enumerate(record) if event.event_id == HEARTBEAT]
    assert heartbeats and heartbeats[0] > first_index(record, "strategy", 2026)


def test_the_console_shows_the_back_test_info_and_result_and_the_run_ends_with_onterminate(back_test):
    result, _, _, _ = back_test
    assert BACK_TEST_INFO in result.stdout
    assert BACK_TEST_RESULT in result.stdout
    calls = [line for line in result.stdout.splitlines() if line.startswith("CALL ")]
    assert calls[-1] == "CALL onTerminate 0 DEMOBI 2"
    assert result.stdout.index(BACK_TEST_RESULT) < result.stdout.index("CALL onTerminate")


def test_the_run_leaves_no_thread_descriptor_or_temporary_file(back_test):
    result, _, folder, temporary = back_test
    run_leftovers.assert_nothing_left(result.stdout, folder, temporary)


def test_a_dropped_connection_ends_the_back_test_with_code_minus_one_and_leaves_nothing(tmp_path):
    # Enough groups that the replay is still running when the connection drops.
    peers = PeersProgram(tmp_path / "peers", record=True, commands=True, groups=100000)
    temporary = run_leftovers.temporary_folder(tmp_path)
    try:
        config = peers.write_config()
        with BackgroundPython(RECORDER, config, TMPDIR=str(temporary)) as run:
            peers.wait_for_record(lambda record: any(event.event_id == 2055 for event in record))
            peers.command("drop")
            result = run.finish(timeout=120)  # a normal end takes seconds
    finally:
        peers.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    assert "connect to servers fail, please try again later!" in result.stdout
    assert "Strategy exit exception !!!code=-1" in result.stdout
    terminations = [line for line in result.stdout.splitlines() if line.startswith("CALL onTerminate")]
    assert [line.split()[2] for line in terminations] == ["-1"]
    run_leftovers.assert_nothing_left(result.stdout, config.parent, temporary)
