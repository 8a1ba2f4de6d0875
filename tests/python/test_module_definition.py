"""The module's Python surface: enumerations, value classes, attributes and calling conventions."""
import shutil
import subprocess
import textwrap

import pytest

import kolvex3 as k
from peers_program import run_python

ENUMERATION_VALUES = {
    "EPositionSide": {"LONG": 1, "SHORT": 2},
    "EPositionType": {"TRADE": 0, "LONG": 1, "SHORT": 2},
    "ETimeSpan": {"TICK": 0, "MIN_1": 60, "MIN_5": 300, "MIN_15": 900, "MIN_30": 1800,
                  "MIN_60": 3600, "DAY_1": 86400},
    "EPriceList": {"NONE": 0, **{f"BID{n}": n for n in range(1, 11)},
                   **{f"ASK{n}": 100 + n for n in range(1, 11)}},
    "EPriceMode": {"REAL": 0, "FORMER": 1},
    "EOrderSide": {"BUY": 1, "SELL": 2},
    "EPositionEffect": {"OPEN": 1, "CLOSE": 2, "CLOSE_TODAY": 3, "CLOSE_YESTERDAY": 4},
    "EOrderType": {"MARKET": 1, "LIMIT": 2},
    "EOrdStatus": {"NEW": 1, "PARTIALLY_FILLED": 2, "FILLED": 3, "DONE_FOR_DAY": 4, "CANCELED": 5,
                   "REPLACED": 6, "PENDING_CANCEL": 7, "STOPPED": 8, "REJECTED": 9, "SUSPENDED": 10,
                   "PENDING_NEW": 11, "CALCULATED": 12, "EXPIRED": 13, "ACCEPTED_FOR_BIDDING": 14,
                   "PENDING_REPLACE": 15},
    "ETimeInForce": {"NONE": 0, "DAY": 1, "GOOD_TILL_CANCEL": 2, "AT_THE_OPENING": 3,
                     "IMMEDIATE_OR_CANCEL": 4, "FILL_OR_KILL": 5, "GOOD_TILL_CROSSING": 6,
                     "GOOD_TILL_DATE": 7, "AT_THE_CLOSE": 8},
    "EExecType": {"NONE": 0, "EXEC_NEW": 1, "PARTIALLY_FILLED": 2, "FILLED": 3, "DONE_FOR_DAY": 4,
                  "CANCELED": 5, "REPLACE": 6, "PENDING_CANCEL": 7, "STOPPED": 8, "REJECTED": 9,
                  "SUSPENDED": 10, "PENDING_NEW": 11, "CALCULATED": 12, "EXPIRED": 13,
                  "RESTATED": 14, "PENDING_REPLACE": 15},
    "EExchangeRateType": {"ERT_DAILY": 1, "ERT_MONTH": 2},
    "ECurrencyType": {name: code for code, name in enumerate(
        ["CNY", "USD", "HKD", "JPY", "EUR", "GBP", "MYR", "RUB", "CHF", "AUD", "CAD", "NZD", "SGD",
         "ZAR", "KRW", "AED", "SAR", "DKK", "HUF", "MXN", "NOK", "PLN", "SEK", "TRY", "THB"], 1)
        for name in ["CT_" + name]},
    "ECurrencyExchange": {"CE_USD2CNY": 201, "CE_HKD2CNY": 301, "CE_JPY2CNY": 401, "CE_EUR2CNY": 501,
                          "CE_GBP2CNY": 601, "CE_CHF2CNY": 901, "CE_AUD2CNY": 1001, "CE_CAD2CNY": 1101,
                          "CE_NZD2CNY": 1201, "CE_SGD2CNY": 1301, "CE_CNY2MYR": 107, "CE_CNY2RUB": 108,
                          "CE_CNY2ZAR": 114, "CE_CNY2KRW": 115, "CE_CNY2AED": 116, "CE_CNY2SAR": 117,
                          "CE_CNY2DKK": 118, "CE_CNY2HUF": 119, "CE_CNY2MXN": 120, "CE_CNY2NOK": 121,
                          "CE_CNY2PLN": 122, "CE_CNY2SEK": 123, "CE_CNY2TRY": 124, "CE_CNY2THB": 125},
    "EFieldDataType": {"UNKNOWN": 0, "SERIES": 1, "TABLE": 2},
}

STATIC_FUNCTIONS = {
    "GlobalBase": ["getVersion", "setCustomBackTestParamCpp", "setMatchParamsCpp"],
    "ApiBase": [
        "getSymbolPool", "setFocusSymbolsCpp", "getTradeDate", "setTimerCycle", "setGroupMode",
        "getConfPath", "isBackTest", "isRealEnv", "isTradingNow", "sendCustomMsg", "targetPositionCpp",
        "targetPositionAlgo", "targetPercentCpp", "cancelOrderCpp", "getBar", "getBarsHistory",
        "getBarsHistoryDF", "getBarsNowDF", "getStrategyPnL", "getPositionSymbols",
        "getFocusAndPositionSymbols", "getValueAsDouble", "getValueAsString", "getValueAsLong",
        "printDynamicValue", "isIntAnalyseValue", "isDoubleAnalyseValue", "isStringAnalyseValue",
        "setSymbolPoolCpp", "setRequireBarsCpp", "setRequireFieldsCpp", "setRequireDataCpp",
        "focusOrPositionSymbol", "getClockNow", "getOverallPosition", "getOverallPositions",
        "getSymbolPositions", "getSymbolPosition", "getAccount", "getRsponseBarType", "getLoginHost"],
    "DataApiBase": [
        "initialize", "release", "setLogLevel", "getRefData", "getPrevTradeDate", "getNextTradeDate",
        "getTradeDates", "getPrevTradeDates", "getTradeDayInterval", "getFieldsOneDay",
        "getFieldsRangeDays", "getFieldsCountDays", "getStockFinFields", "getTradingCodes",
        "getContinuousSymbol", "getAppointedSymbols", "getSeconds2NextStartTime",
        "getSeconds2NextCloseTime", "isSuspend", "isST", "isListed", "getTradeDayBars",
        "getTradeDayBarsDF", "getRangeDaysBars", "getRangeDaysBarsDF", "getCountDaysBarsDF",
        "getPrevTradeDateBySymbol", "getTradeDayQuotes", "getTradeDayQuotesDF", "setSymbolField",
        "setSymbolFieldNone", "setCustomField", "saveCustomField", "getExchangeRate",
        "getTableFieldOneDay", "getTableFieldRangeDays", "getTableFieldCountDays", "getTableField",
        "getFieldDataType", "getLastTradingDate", "isTradingDate", "processAdjusting",
        "error_code_to_msg"],
    "init_param": [
        "setPreMarketTime", "setClosingTime", "getPreMarketTime", "getClosingTime", "setCommission",
        "getCommission", "setBTStartDate", "getBTStartDate", "setBTEndDate", "getBTEndDate",
        "setBTCash", "getBTCash", "setSymbols", "getSymbols", "setSymbolSets", "getSymbolSets",
        "setMatchInterval", "setMatchTimeRanges", "getMatchInterval", "getMatchTimeRanges",
        "setBTSlippage", "getBTSlippage", "setMatchPeriod", "getMatchPeriod", "setAlgrParam",
        "getAlgrParam", "getHost", "getPort", "getUser"],
}


def test_enumerations_have_their_values_in_order():
    for enum_name, values in ENUMERATION_VALUES.items():
        enum_type = getattr(k, enum_name)
        assert {name: int(value) for name, value in enum_type.names.items()} == values, enum_name
        assert sorted(enum_type.values) == sorted(values.values()), enum_name
        for name, number in values.items():
            value = getattr(enum_type, name)
            assert isinstance(value, int) and type(value) is enum_type and value == number


def test_module_scope_names_belong_to_the_enumeration_registered_last():
    assert type(k.LONG) is k.EPositionType and k.LONG == 1
    assert type(k.SHORT) is k.EPositionType
    assert type(k.NONE) is k.EExecType and k.NONE == 0
    for shared in ["PARTIALLY_FILLED", "FILLED", "DONE_FOR_DAY", "CANCELED", "PENDING_CANCEL",
                   "STOPPED", "REJECTED", "SUSPENDED", "PENDING_NEW", "CALCULATED", "EXPIRED",
                   "PENDING_REPLACE"]:
        assert type(getattr(k, shared)) is k.EExecType, shared
    assert type(k.NEW) is k.EOrdStatus and type(k.REPLACED) is k.EOrdStatus
    assert type(k.EXEC_NEW) is k.EExecType and type(k.RESTATED) is k.EExecType
    assert type(k.DAY) is k.ETimeInForce and type(k.DAY_1) is k.ETimeSpan and type(k.BUY) is k.EOrderSide
    assert (k.MARKET_CHINASTOCK, k.MARKET_CHINAFUTURE, k.MARKET_SHANGHAIGOLD, k.MARKET_HONGKONGSTOCK) == (
        "CS", "CF", "SJ", "HK")


def test_an_enumeration_argument_takes_only_values_of_its_own_type():
    with pytest.raises(TypeError):
        k.ApiBase.cancelOrderCpp("600000.CS", k.LONG, "", "")
    with pytest.raises(TypeError):
        k.ApiBase.cancelOrderCpp("600000.CS", 1, "", "")
    with pytest.raises(TypeError):
        k.DataApiBase.getExchangeRate(1, 201, 20200101, 20200110, True)
    for call in [lambda: k.ApiBase.cancelOrderCpp("600000.CS", k.EPositionSide.LONG, "", ""),
                 lambda: k.DataApiBase.getExchangeRate(k.EExchangeRateType.ERT_DAILY,
                                                       k.ECurrencyExchange.CE_USD2CNY,
                                                       20200101, 20200110, True)]:
        try:
            call()
        except TypeError:  # pragma: no cover - the failure this test is about
            pytest.fail("an argument of the right enumeration was refused")
        except Exception:
            pass  # the function ran; what it does is tested elsewhere


def test_api_classes_carry_their_functions_as_static_methods():
    assert sum(len(names) for names in STATIC_FUNCTIONS.values()) + 7 == 123
    for class_name, names in STATIC_FUNCTIONS.items():
        api_class = getattr(k, class_name)
        for name in names:
            assert isinstance(api_class.__dict__[name], staticmethod), f"{class_name}.{name}"
        api_class()  # a no-argument constructor
    for name in ["cleanState", "doterminate", "initApi"]:
        assert isinstance(k.StrategyBase.__dict__[name], staticmethod), name
    for name in ["init", "initOld", "waitForShutDown", "regAnalyzerCpp"]:
        assert callable(getattr(k.StrategyBase(), name)), name


def test_arguments_are_positional_and_required():
    with pytest.raises(TypeError):
        k.DataApiBase.getPrevTradeDate(market="CS", date=20200102)
    with pytest.raises(TypeError):
        k.DataApiBase.getPrevTradeDate("CS")
    with pytest.raises(TypeError):
        k.KBar(1)
    with pytest.raises(TypeError):
        k.init_param.setAlgrParam(k.KBar())


def test_new_value_records_start_empty_and_algo_param_with_its_defaults():
    param = k.AlgoParam()
    assert (param.on, param.avg_count, param.time_span, param.end_time) == (False, 5, 0, "145500")
    update = k.OrderUpdate()
    assert (update.qty, update.price, update.created, update.symbol, update.id) == (0, 0, 0, "", "")
    assert type(update.side) is k.EOrderSide and update.side == 0
    assert type(update.execType) is k.EExecType and update.execType == 0
    update.side = k.EOrderSide.SELL
    assert update.side == k.EOrderSide.SELL
    with pytest.raises(TypeError):
        update.side = 2


def test_quote_levels_are_copied_out_and_cannot_be_assigned_from_a_list():
    quote = k.Quote()
    bids = quote.bids
    bids.append(k.QtyPrice())
    assert quote.bids == [] and quote.bids is not quote.bids
    with pytest.raises(TypeError):
        quote.bids = [k.QtyPrice()]


def test_ref_data_product_name_is_a_text_of_its_own():
    ref_data = k.RefData()
    ref_data.listDate = 20100101
    ref_data.productName = "rebar"
    assert (ref_data.listDate, ref_data.productName) == (20100101, "rebar")


def test_a_number_without_a_name_comes_back_as_its_enumeration():
    k.StrategyBase.cleanState()
    k.init_param.setMatchInterval(120)
    interval = k.init_param.getMatchInterval()
    assert type(interval) is k.ETimeSpan and interval == 120


def test_an_enumeration_refuses_a_number_beyond_32_bits(tmp_path):
    # Such a number built a value whose repr, or whose release at the interpreter's exit, ended
    # the process: the cases run in a fresh interpreter.
    refused = [2**70, -2**70, 2**63, 2**60, 2**31, -2**31 - 1]
    bounds = [2**31 - 1, -2**31]
    script = tmp_path / "enumeration_numbers.py"
    script.write_text(textwrap.dedent(f"""
        import kolvex3 as k
        for name in {sorted(ENUMERATION_VALUES)!r}:
            for number in {refused!r}:
                try:
                    print("BUILT", repr(getattr(k, name)(number)))
                except OverflowError as error:
                    print("REFUSED", error)
            for number in {bounds!r}:
                print("BUILT", repr(getattr(k, name)(number)))
        print("done")
    """))
    result = run_python(script)
    assert result.returncode == 0, result.stdout + result.stderr
    expected = []
    for name in sorted(ENUMERATION_VALUES):
        expected += [f"REFUSED {name}({number}): an enumeration value must fit in 32 bits" for number in refused]
        expected += [f"BUILT kolvex3.{name}({number})" for number in bounds]
    assert result.stdout.splitlines() == expected + ["done"]


@pytest.mark.parametrize("number, described", [
    (10**5000, "a number of 16610 bits"),
    (-10**5000, "a negative number of 16610 bits"),
], ids=["positive", "negative"])
def test_an_enumeration_refuses_a_number_too_long_to_write_with_its_sign_and_width(number, described):
    # int writes at most 4300 digits, so the refusal names the number by its sign and width in bits.
    with pytest.raises(OverflowError) as refusal:
        k.ETimeSpan(number)
    assert str(refusal.value) == f"ETimeSpan({described}): an enumeration value must fit in 32 bits"


def test_an_enumeration_reads_its_number_as_int_does():
    assert k.ETimeSpan(60) == k.ETimeSpan.MIN_1 and type(k.ETimeSpan(60)) is k.ETimeSpan
    assert k.ETimeSpan() == 0 and k.ETimeSpan("3c", 16) == 60 and k.ETimeSpan(60.5) == 60
    assert repr(k.ETimeSpan(120)) == "kolvex3.ETimeSpan(120)"
    with pytest.raises(ValueError):
        k.ETimeSpan("sixty")
    with pytest.raises(TypeError):
        k.ETimeSpan.__new__(bool, 1)


def test_the_module_exports_only_its_init_function():
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not installed")
    output = subprocess.run([nm, "-D", "--defined-only", k.__file__], check=True,
                            capture_output=True, text=True).stdout
    assert [line.split()[-1] for line in output.splitlines()] == ["PyInit_kolvex3"]
