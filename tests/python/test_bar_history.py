"""The strategy's bar history from the cache a back-test run has prepared, in both forms."""
import json

import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

BAR_KEYS = ["symbol", "tradeDate", "timeStop", "timeSpan", "high", "low", "open", "close", "volume", "turnover",
            "totalVolume", "totalTurnover", "preClose", "position", "settle", "preSettle", "isSuspended", "timeStr"]


@pytest.fixture(scope="module")
def history(tmp_path_factory):
    program = PeersProgram(tmp_path_factory.mktemp("history"))
    try:
        result = run_python(TESTS_DIR / "history_strategy.py", program.write_config())
    finally:
        program.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    lines = [line for line in result.stdout.splitlines() if line.startswith("HISTORY ")]
    assert len(lines) == 1, result.stdout
    return json.loads(lines[0][len("HISTORY "):])


def test_240_bars_reach_back_over_the_holiday_to_the_bar_now(history):
    # The first bar of the back-test stops at 09:31 on 2019-01-02; 2019-01-01 is a holiday, so
    # the other 239 one-minute bars are the last ones of 2018-12-31 (09:32 to 15:00).
    records = history["records"]
    assert len(records) == 240
    assert records[-1] == history["bar"] == "20190102-093100-000"
    assert records[0] == "20181231-093200-000"
    assert records[-2] == "20181231-150000-000"
    assert records == sorted(records)
    assert history["suspended"] == 0


def test_the_dict_form_holds_the_same_bars(history):
    assert history["dict keys"] == [BAR_KEYS]
    assert history["dicts equal records"]


def test_a_span_not_required_is_refused_and_an_unknown_symbol_has_no_history(history):
    assert history["not required"] == "This bar timespan is not required,please call function 'setRequire'!"
    assert history["unknown symbol"] == []


def test_a_code_that_leaves_the_set_after_the_back_test_has_its_history(tmp_path):
    # 600087.CS belongs to 000300.SET during the run's dates and leaves it on 2019-01-16: its bars
    # were prepared as those of a member that stays (600519.CS).
    program = PeersProgram(tmp_path)
    try:
        result = run_python(TESTS_DIR / "set_member_history.py", program.write_config(), "600087.CS", "600519.CS")
    finally:
        program.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    lines = [line for line in result.stdout.splitlines() if line.startswith("MEMBER ")]
    assert lines == ["MEMBER 600087.CS 240", "MEMBER 600519.CS 240"], result.stdout
