"""A live run end to end against the test peers, driven step by step through the peers' commands:
ticks reach onTick, a position target is answered by order updates, a bar pushed by the bar host
reaches onBar, and when the strategy server drops the connection the client connects again,
subscribes again and announces itself with a new ready event; the exit notice ends the run and
nothing of it is left behind. The strategy runs in a fresh interpreter (recording_strategy.py)."""
import pytest

import peer_record
import run_leftovers
from peer_record import SUBSCRIBE, first_index, strategy_server_events
from peers_program import PEERS_BINARY, TESTS_DIR, BackgroundPython, PeersProgram

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

RECORDER = TESTS_DIR / "recording_strategy.py"
STRATEGY = "DEMOSR"
READY = 1002


def synchronous(request, reply):
    return peer_record.synchronous(request, reply, STRATEGY)


# Matching one-minute bars, a live run subscribes the first quote but not the quotes.
SUBSCRIBED = (1519, 1514, 1502, 1503, 1507, 1508, 1518, 1505, 1506, 1509, 1510)
START_UP = (synchronous(664, 665) + ["1008"] + synchronous(685, 686) + synchronous(650, 651)
            + [f"subscribe {event} {STRATEGY}" for event in SUBSCRIBED] + [str(READY)])

# Header of each event in a live run: tag, user id, resource name (none in a live run).
HEADERS = {664: (STRATEGY, "user-1001", ""), 650: (STRATEGY, "", ""), READY: (STRATEGY, "tester", ""),
           1004: (STRATEGY, "tester", "")}


def ready_count(record):
    return sum(1 for event in record if event.peer == "strategy" and event.event_id == READY)


@pytest.fixture(scope="module")
def live_run(tmp_path_factory):
    """One live session: (its result, the peers' record, the record's length when the connection
    was dropped, the folder it ran in, its TMPDIR)."""
    folder = tmp_path_factory.mktemp("live")
    peers = PeersProgram(folder / "peers", scenario="live", record=True, commands=True)
    temporary = run_leftovers.temporary_folder(folder)
    try:
        # A short reconnect interval keeps the suite short.
        config = peers.write_config(instance_id=STRATEGY, socket_retry_interval=200)
        with BackgroundPython(RECORDER, config, "live", TMPDIR=str(temporary)) as run:
            run.wait_for_line("CALL onBeforeMarketOpen 20190102")
            peers.command("quote 600000.CS 10.5")
            run.wait_for_line("CALL onOrderUpdate 600000.CS 100")
            peers.command("bar 600000.CS 11")
            dropped_at = len(peers.record())
            peers.command("drop")
            peers.wait_for_record(lambda record: ready_count(record) == 2)
            peers.command("quote 000001.CS 12")
            run.wait_for_line("CALL onTick 000001.CS 12.00")
            peers.command("exit")
            result = run.finish()
        record = peers.record()
    finally:
        peers.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    return result, record, dropped_at, config.parent, temporary


def test_the_start_up_reaches_the_strategy_server_in_order_with_its_headers(live_run):
    _, record, dropped_at, _, _ = live_run
    assert strategy_server_events(record[:dropped_at])[:len(START_UP)] == START_UP
    for event in record:
        if event.peer == "strategy" and event.event_id in HEADERS:
            assert (event.tag, event.user, event.resource) == HEADERS[event.event_id], event


def test_a_tick_reaches_ontick_and_the_target_it_sets_is_answered_by_an_order_update(live_run):
    result, record, _, _, _ = live_run
    calls = [line for line in result.stdout.splitlines() if line.startswith("CALL ")]
    first_tick = calls.index("CALL onTick 600000.CS 10.50")
    assert calls.index("CALL onOrderUpdate 600000.CS 100") > first_tick
    targets = [event.detail for event in record if event.peer == "strategy" and event.event_id == 1004]
    assert targets == ["600000.CS 100"]


def test_a_bar_from_the_bar_host_reaches_onbar(live_run):
    result, _, _, _, _ = live_run
    assert "CALL onBar 600000.CS 20190102-093100-000 11.00" in result.stdout.splitlines()


def test_after_a_dropped_connection_the_client_subscribes_again_and_sends_a_new_ready_event(live_run):
    result, record, dropped_at, _, _ = live_run
    after_drop = record[dropped_at:]
    second_ready = first_index(after_drop, "strategy", READY)
    resubscribed = {event.detail for event in after_drop[:second_ready]
                    if event.peer == "strategy" and event.event_id == SUBSCRIBE}
    assert resubscribed == {f"subscribe {event} {STRATEGY}" for event in SUBSCRIBED}
    assert "CALL onTick 000001.CS 12.00" in result.stdout.splitlines()


def test_the_exit_notice_ends_the_run_once_and_leaves_nothing(live_run):
    result, _, _, folder, temporary = live_run
    terminations = [line for line in result.stdout.splitlines() if line.startswith("CALL onTerminate")]
    assert [line.split()[2] for line in terminations] == ["0"]
    assert "Strategy exit exception" not in result.stdout
    run_leftovers.assert_nothing_left(result.stdout, folder, temporary)


def test_a_quote_of_a_symbol_without_reference_data_ends_the_run_as_failed(tmp_path):
    peers = PeersProgram(tmp_path / "peers", scenario="live", commands=True)
    try:
        config = peers.write_config(instance_id=STRATEGY)
        with BackgroundPython(RECORDER, config, "live") as run:
            run.wait_for_line("CALL onBeforeMarketOpen 20190102")
            peers.command("quote 999999.CS 10.5")
            result = run.finish()
    finally:
        peers.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    failure = "symbol not exist: '999999.CS'"
    output = result.stdout
    assert "exception:" + failure + "\n" in output, output
    assert output.count("CALL onTerminate") == 1 and "CALL onTerminate 1 " in output, output
    assert "EXIT MESSAGE " + failure + "\n" in output, output
    assert f"Strategy exit exception !!!code=1[{failure}]\n" in output, output
