"""The __repr__ texts of the value classes."""
import time

import pytest

import kolvex3 as k


@pytest.fixture
def utc_plus_8(monkeypatch):
    monkeypatch.setenv("TZ", "CST-8")
    time.tzset()
    yield
    monkeypatch.undo()
    time.tzset()


@pytest.mark.parametrize("value, text", [
    (10.5, "10.5"), (100.0, "100"), (0.0, "0"), (3.14159265, "3.14159"), (1234567.0, "1.23457e+06"),
    (0.00001, "1e-05"), (-0.25, "-0.25"), (123456.0, "123456"), (0.0001, "0.0001"),
])
def test_doubles_are_written_with_six_significant_digits(value, text):
    level = k.QtyPrice()
    level.price = value
    assert repr(level) == '{ "price": %s, "quantity": 0 }' % text
    assert text == "%.6g" % value


def test_bar_text_lists_its_fields_in_its_own_order():
    bar = k.KBar()
    bar.symbol = "600000.CS"
    bar.tradeDate = 20200102
    bar.timeStop = 1577928660000
    bar.timeSpan = 60
    bar.timeStr = "20200102-093100-000"
    bar.high, bar.low, bar.open, bar.close = 10.6, 10.4, 10.45, 10.5
    bar.volume, bar.turnover = 1000.0, 10500.0
    bar.totalVolume, bar.totalTurnover = 5000.0, 1234567.0
    bar.preClose, bar.position, bar.settle, bar.preSettle = 10.3, 0.0, 0.0, 0.0
    bar.isSuspended = True
    assert repr(bar) == (
        '{ "symbol": "600000.CS", "timeSpan": 60, "timeStop": 1577928660000, '
        '"timeStr": "20200102-093100-000", "tradeDate": 20200102, "close": 10.5, "high": 10.6, '
        '"isSuspended": True, "low": 10.4, "open": 10.45, "position": 0, "preClose": 10.3, '
        '"preSettle": 0, "settle": 0, "totalTurnover": 1.23457e+06, "totalVolume": 5000, '
        '"turnover": 10500, "volume": 1000 }')
    assert bar.totalTurnover == 1234567.0


def test_order_update_shows_enumeration_texts_and_a_bare_sub_strategy_name():
    update = k.OrderUpdate()
    text = repr(update)
    assert '"side": NONE, "positionSide": UNKNOWN, "positionEffect": NONE' in text
    assert text.endswith('"execType": NONE, "subStrategyName":  }')
    update.execType = k.EExecType.EXEC_NEW
    update.ordStatus = k.EOrdStatus.REPLACED
    update.tif = k.ETimeInForce.GOOD_TILL_CANCEL
    text = repr(update)
    assert '"execType": NEW,' in text
    assert '"ordStatus": REPLACED,' in text and '"tif": GOOD_TILL_CANCEL,' in text


def test_exit_info_result_and_ref_data_texts():
    assert repr(k.RynStrategyExitInfo()).startswith('{ "code": "0", "msg": , "backTestId": "", ')
    exit_info = k.RynStrategyExitInfo()
    exit_info.code, exit_info.msg = 9990, "Terminated by ctrl+c! eno=9990"
    assert repr(exit_info).startswith('{ "code": "9990", "msg": Terminated by ctrl+c! eno=9990, ')

    result = k.RynBackTestResult()
    result.dayCount, result.quoteCount = 3, 7
    assert repr(result) == (
        '{ "backTestId": "", "annualizedReturn": 0, "maximumDrawdown": 0, "sharpeRatio": 0, '
        '"standardAnnualizedReturn": 0, "dayCount": 3, "volatility": 0, "strategyReturn": 0, '
        '"urAsset": 0, "quoteCount": 7, "costTime": 0, "winRatio": 0 }')

    ref_data = k.RefData()
    ref_data.exchSymbol, ref_data.tradeMarket, ref_data.productName = "600000", "CS", "bank"
    text = repr(ref_data)
    assert '"exchSymbol": 600000, "isStandard": False, "tradeMarket": "CS"' in text
    assert "productName" not in text and "bank" not in text


def test_positions_account_and_pnl_texts():
    position = k.SymbolPosition()
    position.positionSide = k.EPositionSide.SHORT
    position.posTime = 1577928660000
    assert repr(position).endswith('"posDailyOverallPnL": 0, "positionSide": SHORT }')
    assert '"posTime": 1577928660000' in repr(position)
    assert repr(k.Account()).startswith('{ "id": "", "market": "", "currency": "", "urLastPnL": 0')
    assert repr(k.OverallPosition()).startswith('{ "accountId": "", "symbol": "", "buyPrice": 0, '
                                                '"sellPrice": 0, "buyQty": 0, "sellQty": 0, "longQty": 0')
    assert repr(k.StrategyPnL()) == ('{ "id": "", "dailyPnL": 0, "urPnL": 0, "overallPnL": 0, '
                                     '"totalCommission": 0 }')


def test_quote_text_stamps_its_exchange_time(utc_plus_8):
    quote = k.Quote()
    quote.timeExch = 1577928660500
    quote.timeStr = "not shown"
    text = repr(quote)
    assert '"timeExch": 1577928660500, "timeStr": "20200102-093100-500"' in text
    assert '"asks": [ ], "bid": 0' in text and "not shown" not in text


def test_bytes_that_are_not_utf8_read_as_replacement_characters_and_utf8_as_it_stands():
    bar = k.KBar()
    bar.symbol = b"\xff600000.CS"
    assert bar.symbol == "\ufffd600000.CS"
    assert repr(bar).startswith('{ "symbol": "\ufffd600000.CS", ')
    exit_info = k.RynStrategyExitInfo()
    exit_info.msg = "策略 \U0001f600 ended".encode() + b" \xe6\xb5"  # a character cut short
    assert exit_info.msg == "策略 \U0001f600 ended \ufffd"
    assert repr(exit_info).startswith('{ "code": "0", "msg": 策略 \U0001f600 ended \ufffd, ')
