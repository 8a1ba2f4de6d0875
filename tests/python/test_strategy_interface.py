"""ApiBase functions answered by the data manager's store, before any strategy has filled it."""
import pytest

import kolvex3 as k

A = k.ApiBase

BAR_KEYS = ["symbol", "tradeDate", "timeStop", "timeSpan", "high", "low", "open", "close", "volume",
            "turnover", "totalVolume", "totalTurnover", "preClose", "position", "settle", "preSettle",
            "isSuspended", "timeStr"]


@pytest.fixture(autouse=True)
def fresh_state():
    k.StrategyBase.cleanState()
    yield
    k.StrategyBase.cleanState()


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
    with pytest.raises(RuntimeError, match=r"^Invalid Symbol: 'NOSUCH\.CS'$"):
        A.getAccount("NOSUCH.CS", "")
    with pytest.raises(RuntimeError, match="CS"):
        A.getAccount("ignored when a market is given", "CS")
    for call in [lambda: A.getValueAsDouble("alpha", "window"), lambda: A.getValueAsLong("alpha", "window"),
                 lambda: A.getValueAsString("alpha", "window"), lambda: A.printDynamicValue("alpha"),
                 lambda: A.isIntAnalyseValue("alpha", "window")]:
        with pytest.raises(RuntimeError, match="analyzerName=alpha"):
            call()
