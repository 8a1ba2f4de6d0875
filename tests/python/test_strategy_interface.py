"""ApiBase functions answered by the data manager's store, before any strategy has filled it."""
import pytest

import kolvex3 as k

A = k.ApiBase

BAR_KEYS = ["symbol", "tradeDate", "timeStop", "timeSpan", "high", "low", "open", "close", "volume",
            "turnover", "totalVolume", "totalTurnover", "preClose", "position", "settle", "preSettle",
            "isSuspended", "timeStr"]


pytestmark = pytest.mark.usefixtures("clean_strategy_state")


def test_an_empty_store_answers_with_empty_records_and_lists():
    assert repr(A.getStrategyPnL()) == repr(k.StrategyPnL())
    assert A.getPositionSymbols() == [] and A.getSymbolPositions() == [] and A.getOverallPositions() == []
    assert A.getSymbolPosition("600000.CS", 1).posQty == 0
    assert A.getOverallPosition("600000.CS").symbol == ""
    assert type(A.getBar("600000.CS")) is k.KBar


def test_bars_now_give_one_bar_dict_per_symbol_in_order():
    bars = A.getBarsNowDF(["600000.CS", "000001.CS"])
    assert len(bars) == 2 and all(list(bar) == BAR_KEYS for bar in bars)
    assert [type(bars[0][key]) for key in ("tradeDate", "timeStop", "high", "isSuspended", "timeStr")] == [
        int, int, float, bool, str]
    with pytest.raises(TypeError):
        A.getBarsNowDF(["600000.CS", 1])


def test_the_store_s_refusals_reach_python_with_their_texts():
    with pytest.raises(RuntimeError, match=r"^symbol not exist: 'NOSUCH\.CS'$"):
        A.focusOrPositionSymbol("alpha", "NOSUCH.CS")
    # A text that carries bytes that are not UTF-8 keeps its message, those bytes replaced.
    with pytest.raises(RuntimeError, match="^symbol not exist: '\ufffdNOSUCH\\.CS'$"):
        A.focusOrPositionSymbol("alpha", b"\xffNOSUCH.CS")
    with pytest.raises(RuntimeError, match=r"^Invalid Symbol: 'NOSUCH\.CS'$"):
        A.getAccount("NOSUCH.CS", "")
    with pytest.raises(RuntimeError, match="CS"):
        A.getAccount("ignored when a market is given", "CS")
    for call in [lambda: A.getValueAsDouble("alpha", "window"), lambda: A.getValueAsLong("alpha", "window"),
                 lambda: A.getValueAsString("alpha", "window"), lambda: A.printDynamicValue("alpha"),
                 lambda: A.isIntAnalyseValue("alpha", "window")]:
        with pytest.raises(RuntimeError, match="analyzerName=alpha"):
            call()


def test_the_response_bar_type_is_the_span_of_the_first_match_interval():
    assert A.getRsponseBarType() == 0
    k.init_param.setMatchInterval(300)
    assert A.getRsponseBarType() == k.ETimeSpan.MIN_5
    assert type(A.getRsponseBarType()) is k.ETimeSpan


def test_group_mode_timeouts_are_bounded_by_two_thirds_of_the_match_interval():
    A.setGroupMode("alpha", 3600000, True, False)  # no match interval yet: nothing is checked
    k.init_param.setMatchInterval(60)
    A.setGroupMode("alpha", 40000, True, False)
    with pytest.raises(RuntimeError, match=r"^The timeout time is too long ! Max is 40000$"):
        A.setGroupMode("alpha", 40001, False, True)
    A.setTimerCycle("alpha", 2 ** 32 - 1)


def test_custom_back_test_dates_need_an_end_after_the_start():
    with pytest.raises(RuntimeError, match=r"^Please set right backtest param!$"):
        k.GlobalBase.setCustomBackTestParamCpp(20200110, 20200102)
    k.GlobalBase.setCustomBackTestParamCpp(20200102, 20200110)
    assert (k.init_param.getBTStartDate(), k.init_param.getBTEndDate()) == (20200102, 20200110)


def test_symbol_lists_are_checked_item_by_item_before_anything_is_stored():
    with pytest.raises(TypeError):
        A.setFocusSymbolsCpp("alpha", ["600000.CS", 600000])
    with pytest.raises(TypeError):
        A.setSymbolPoolCpp("alpha", [], ["600000.CS", None])
    with pytest.raises(RuntimeError, match=r"^symbol not exist: 'NOSUCH\.CS'$"):
        A.setFocusSymbolsCpp("alpha", ["NOSUCH.CS", "NOSUCH.CS"])
    assert A.getSymbolPool("alpha") == []
    assert A.getFocusAndPositionSymbols("alpha") == []


def test_orders_for_symbols_neither_focused_nor_held_are_refused():
    for order in [lambda: A.targetPositionCpp("NOSUCH.CS", 100.0, 0.0, 1, 0, "", "alpha", 0),
                  lambda: A.targetPercentCpp("NOSUCH.CS", 0.5, 0.0, 1, 0, "", "alpha")]:
        with pytest.raises(RuntimeError, match=r"^symbol not focus and position: 'NOSUCH\.CS'$"):
            order()



NAN, INF = float("nan"), float("inf")


@pytest.mark.parametrize("order, text", [
    (lambda: A.targetPositionCpp("NOSUCH.CS", NAN, 0.0, 1, 0, "", "alpha", 0),
     "order qty must be a finite number, not nan"),
    (lambda: A.targetPositionCpp("NOSUCH.CS", -INF, 0.0, 2, 0, "", "alpha", 0),
     "order qty must be a finite number, not -inf"),
    (lambda: A.targetPositionCpp("NOSUCH.CS", 100.0, INF, 1, 0, "", "alpha", 0),
     "order price must be a finite number, not inf"),
    (lambda: A.targetPercentCpp("NOSUCH.CS", NAN, 0.0, 1, 0, "", "alpha"),
     "order percent must be a finite number, not nan"),
    # A negative target on the short side is a number the order may carry: it reaches the focus check.
    (lambda: A.targetPositionCpp("NOSUCH.CS", -100.0, 9.5, 2, 0, "", "alpha", 0),
     "symbol not focus and position: 'NOSUCH.CS'"),
])
def test_orders_with_numbers_that_are_not_finite_are_refused(order, text):
    with pytest.raises(RuntimeError) as refusal:
        order()
    assert str(refusal.value) == text
