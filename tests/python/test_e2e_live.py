"""A live run end to end against the test peers, driven step by step through the peers' commands:
ticks reach onTick, a position target is answered by order updates, a bar pushed by the bar host
reaches onBar, and when the strategy server drops the connection the client connects again,
subscribes again and announces itself with a new ready event; the exit notice ends the run and
nothing of it is left behind; server texts that are not UTF-8 reach the strategy readable. The
strategy runs in a fresh interpreter (recording_strategy.py)."""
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


def run_live(folder, steps, *behaviours, **peer_options):
    """A live run of the recording strategy driven by `steps`, pairs of (the start of the line to
    wait for, the peers' command that follows it); returns its standard output once it has ended."""
    peers = PeersProgram(folder / "peers", scenario="live", commands=True, **peer_options)
    try:
        config = peers.write_config(instance_id=STRATEGY)
        with BackgroundPython(RECORDER, config, "live", *behaviours) as run:
            for line, command in steps:
                run.wait_for_line(line)
                peers.command(command)
            result = run.finish()
    finally:
        peers.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout


def test_a_quote_of_a_symbol_without_reference_data_ends_the_run_as_failed(tmp_path):
    output = run_live(tmp_path, [("CALL onBeforeMarketOpen 20190102", "quote 999999.CS 10.5")])
    failure = "symbol not exist: '999999.CS'"
    assert "exception:" + failure + "\n" in output, output
    assert output.count("CALL onTerminate") == 1 and "CALL onTerminate 1 " in output, output
    assert "EXIT MESSAGE " + failure + "\n" in output, output
    assert f"Strategy exit exception !!!code=1[{failure}]\n" in output, output


# Server texts that are not UTF-8 reach the strategy readable, with U+FFFD for the bytes that are
# not, while valid UTF-8 stays as it is: the analyzer's values, an order update's symbol and record
# text, and the exit that an unknown (corrupted) symbol causes, whose message carries the symbol.
# The strategy prints the texts escaped. "\udcff" is the program argument's byte 0xff.
ANALYZER_JSON = '{"ratio": 0.25, "window": 20, "label": "动量", "raw": "\udcffok"}'


@pytest.fixture(scope="module")
def run_with_corrupted_texts(tmp_path_factory):
    # No analyzer focuses on the quote's symbol and no position holds it: the run ends as failed.
    return run_live(tmp_path_factory.mktemp("server_texts"),
                    [("CALL onBeforeMarketOpen", "order \\xffBAD.CS 5"), ("CALL onOrderUpdate", "quote \\xff00000.CS 10")],
                    "server-texts", analyzer_json=ANALYZER_JSON)


def lines_starting(output, head):
    return [line for line in output.splitlines() if line.startswith(head)]


def test_analyzer_values_read_as_numbers_and_texts(run_with_corrupted_texts):
    assert lines_starting(run_with_corrupted_texts, "VALUES ") == [r"VALUES 0.25 20 \u52a8\u91cf \ufffdok"]


def test_an_order_update_with_a_corrupted_symbol_reaches_the_strategy_readable(run_with_corrupted_texts):
    assert "CALL onOrderUpdate \ufffdBAD.CS 5\n" in run_with_corrupted_texts
    texts = lines_starting(run_with_corrupted_texts, "ORDER TEXT ")
    assert len(texts) == 1 and texts[0].startswith(r'ORDER TEXT { "symbol": "\ufffdBAD.CS", '), texts


def test_the_exit_caused_by_a_corrupted_symbol_reaches_onterminate_readable(run_with_corrupted_texts):
    assert lines_starting(run_with_corrupted_texts, "CALL onTerminate") == ["CALL onTerminate 1  0"]
    assert lines_starting(run_with_corrupted_texts, "EXIT MESSAGE ") == ["EXIT MESSAGE symbol not exist: '\ufffd00000.CS'"]
    assert lines_starting(run_with_corrupted_texts, "EXIT TEXT ") == [
        r"""EXIT TEXT { "code": "1", "msg": symbol not exist: '\ufffd00000.CS', "backTestId": "", """
        r""""annualizedReturn": 0, "maximumDrawdown": 0, "sharpeRatio": 0, "winRatio": 0, "dayCount": 0, """
        r""""volatility": 0, "strategyReturn": 0, "urAsset": 0, "quoteCount": 0, "costTime": 0 }"""]


TIMING_NOTICE_REGISTRATION = 3206


def timing_registrations(record):
    """The second of the day of each timed bar notice the bar host was asked for."""
    return [event.detail for event in record if event.peer == "bar" and event.event_id == TIMING_NOTICE_REGISTRATION]


def test_a_start_after_one_whose_configuration_failed_part_way_runs_as_a_first_start(tmp_path):
    # The failed configuration names a daily close time of 10:00 and then fails on a later key;
    # the corrected one names none, so the day's timed bar notice comes at the strategy's closing
    # time, as in a first start.
    peers = PeersProgram(tmp_path / "peers", scenario="live", record=True, commands=True)
    try:
        config = peers.write_config(instance_id=STRATEGY)
        with BackgroundPython(RECORDER, config, "live", "timed-notice", "half-applied-first") as run:
            record = peers.wait_for_record(timing_registrations)
            peers.command("exit")
            result = run.finish()
    finally:
        peers.stop()
    output = result.stdout
    assert result.returncode == 0, output + result.stderr
    assert lines_starting(output, "CONFIGURATION ") == ["CONFIGURATION before True '' ''",
                                                        "CONFIGURATION after True '' ''"], output
    failed = lines_starting(output, "FAILED-START half-applied")
    assert len(failed) == 1 and not failed[0].endswith("accepted"), output
    assert lines_starting(output, "CALL ")[0] == "CALL onInitialize", output
    assert set(timing_registrations(record)) == {str(15 * 3600)}, record
    assert lines_starting(output, "CALL onTerminate") == ["CALL onTerminate 0  0"], output
