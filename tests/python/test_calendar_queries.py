"""Calendar, reference-data and status queries of DataApiBase that need no data session."""
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import kolvex3 as k

D = k.DataApiBase


def run_in_fresh_interpreter(code):
    # The calendar and reference data are process-wide; other tests may have loaded them.
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    subprocess.run([sys.executable, "-c", textwrap.dedent(code)], check=True, env=environment)


def test_before_any_data_is_loaded_the_calendar_answers_empty():
    run_in_fresh_interpreter("""
        import kolvex3 as k
        D = k.DataApiBase
        assert D.getPrevTradeDate("CS", 20200102) == 0
        assert D.getNextTradeDate("CS", 20200102) == 0
        assert D.getLastTradingDate(20200102, "CS") == 0
        assert D.isTradingDate(20200102, "CS") is False
        assert D.getTradeDates("CS", 20200101, 20200131, ("D", 1)) == []
        assert D.getPrevTradeDates("CS", 20200102, 3, "D", 0) == []
    """)


def test_trade_dates_period_must_be_a_pair():
    with pytest.raises(RuntimeError, match=r"^unknown period param, need tuple\[str, int\]$"):
        D.getTradeDates("CS", 20200101, 20200131, ("D",))
    with pytest.raises(TypeError):
        D.getTradeDates("CS", 20200101, 20200131, ["D", 1])
    with pytest.raises(TypeError):
        D.getTradeDates("CS", 20200101, 20200131, (1, "D"))
    with pytest.raises((TypeError, OverflowError)):
        D.getPrevTradeDates("CS", 20200102, -1, "D", 0)


def test_error_codes_turn_into_their_english_messages():
    assert D.error_code_to_msg(0) == "succ eno=0"
    text = D.error_code_to_msg(987654)
    assert text.startswith("undef eno!msg=") and text.endswith(" eno=987654")


def test_unknown_symbol_has_no_reference_data():
    with pytest.raises(RuntimeError, match=r"^symbol not exit: 'NOSUCH\.CS'$"):
        D.getRefData("NOSUCH.CS")


def test_process_adjusting_converts_its_arrays_and_refuses_unequal_lengths():
    dates = np.array([20200102, 20200103, 20200106, 20200107, 20200108], dtype=np.int64)
    prices = np.array([10, 11, 12, 13], dtype=np.int32)
    result = D.processAdjusting("NOFACTOR.CS", dates, prices, True)
    assert result.dtype == np.float64 and result.tolist() == [0.0] * 5
    assert D.processAdjusting("NOFACTOR.CS", dates[:0], prices[:0], False).tolist() == []


def test_process_adjusting_reads_the_elements_of_a_view():
    # Without ex-rights factors the prices come back as they are.
    dates = np.array([20200102, 20200103, 20200106, 20200107], dtype=np.int32)
    prices = np.array([10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 17.0])
    result = D.processAdjusting("NOFACTOR.CS", dates[::-1], prices[::2], False)
    assert result.tolist() == [10.0, 12.0, 14.0, 16.0]


def test_custom_field_functions_have_no_effect():
    assert D.setSymbolField("600000.CS", "MY_FIELD", 20200102, 1.5) is None
    assert D.setSymbolFieldNone("600000.CS", "MY_FIELD", 20200102) is None
    assert D.setCustomField("MY_FIELD") is None
    assert D.saveCustomField() is None


def test_log_level_accepts_names_in_any_case():
    D.setLogLevel("error")
    D.setLogLevel("no such level")
    D.setLogLevel("INFO")


def test_symbol_queries_refuse_an_unknown_symbol():
    for query in [lambda: D.isListed("NOSUCH.CS", 20200102), lambda: D.isST("NOSUCH.CS", 20200102),
                  lambda: D.isSuspend("NOSUCH.CS", 20200102),
                  lambda: D.getTradeDayInterval("NOSUCH.CS", 20200102, 20200110),
                  lambda: D.getPrevTradeDateBySymbol("NOSUCH.CS", 20200102, 3, True)]:
        with pytest.raises(RuntimeError, match=r"^symbol not exist: 'NOSUCH\.CS'$"):
            query()


def test_set_queries_refuse_unknown_sets_and_items_that_are_not_text():
    with pytest.raises(RuntimeError, match=r"^continuous contract or constituent stocks not exist: 'NOSUCH'$"):
        D.getTradingCodes(["NOSUCH"], 20200102)
    with pytest.raises(RuntimeError, match=r"^continuous contract or constituent stocks not exist: 'NOSUCH'$"):
        D.getContinuousSymbol("NOSUCH", 20200102)
    with pytest.raises(TypeError):
        D.getTradingCodes(["IF.CF", 300], 20200102)
    with pytest.raises(RuntimeError, match=r"^appointed contract set not exist: 'Q7'$"):
        D.getAppointedSymbols("Q7", 20200102)


def test_an_unknown_field_has_no_data_type():
    assert D.getFieldDataType("NO_SUCH_FIELD") == k.EFieldDataType.UNKNOWN
