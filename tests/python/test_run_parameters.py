"""Run parameters read and set through init_param and GlobalBase."""
import pytest

import kolvex3 as k

P = k.init_param


pytestmark = pytest.mark.usefixtures("clean_strategy_state")


def test_commission_is_kept_as_a_rate():
    P.setCommission(0.5)
    assert P.getCommission() == 0.5


@pytest.mark.parametrize("seconds, reported", [(300, 300), (86400, 86400), (0, 0), (90, 60), (172800, 172800)])
def test_match_interval_is_kept_in_whole_minutes_or_days(seconds, reported):
    P.setMatchInterval(seconds)
    assert P.getMatchInterval() == reported


def test_match_info_is_required_before_it_is_read():
    for getter in [P.getMatchInterval, P.getMatchTimeRanges]:
        with pytest.raises(RuntimeError, match=r"^can't get any match info!!$"):
            getter()


def test_match_time_ranges_skip_elements_that_are_not_pairs():
    P.setMatchInterval(60)
    P.setMatchTimeRanges([("13:00", "15:00"), ("09:30",), ["09:30", "11:30"]])
    assert P.getMatchTimeRanges() == [("09:30", "11:30"), ("13:00", "15:00")]
    with pytest.raises(TypeError):
        P.setMatchTimeRanges([(930, 1130)])


def test_match_params_set_interval_and_ranges_together():
    k.GlobalBase.setMatchParamsCpp(300, [("09:30", "10:30")])
    assert P.getMatchInterval() == k.ETimeSpan.MIN_5
    assert P.getMatchTimeRanges() == [("09:30", "10:30")]


def test_match_period_takes_only_the_period_letters():
    assert P.getMatchPeriod() == ("D", 1)
    P.setMatchPeriod(("M", 0))
    assert P.getMatchPeriod() == ("D", 1)
    for period in [("D", 1), ("m", 1), ("MM", 1), ("D", 0)]:
        with pytest.raises(RuntimeError, match=r"^invalid period param, please check out match period!!$"):
            P.setMatchPeriod(period)
    P.setMatchPeriod(("W", -1))
    assert P.getMatchPeriod() == ("W", -1)


def test_back_test_cash_only_for_stock_and_futures_markets():
    with pytest.raises(RuntimeError, match=r"^unsupported market!!$"):
        P.setBTCash("HK", 100000.0)
    assert P.getBTCash("HK") == 0.0
    P.setBTCash("CS", 1e6)
    P.setBTCash("CF", 5e5)
    P.setBTCash("CS", 2e6)
    assert (P.getBTCash("CS"), P.getBTCash("CF")) == (2e6, 5e5)


def test_dates_slippage_and_session_times_round_trip():
    P.setBTStartDate(20200102)
    P.setBTEndDate(20200331)
    P.setBTSlippage(2)
    P.setPreMarketTime("9:05")
    P.setClosingTime("15:00")
    assert (P.getBTStartDate(), P.getBTEndDate(), P.getBTSlippage()) == (20200102, 20200331, 2)
    assert (P.getPreMarketTime(), P.getClosingTime()) == ("09:05", "15:00")
    with pytest.raises(RuntimeError, match=r"^Please set right pre market time param!$"):
        P.setPreMarketTime("24:00")
    with pytest.raises(RuntimeError, match=r"^Please set right closing time param!$"):
        P.setClosingTime("15:60")
    assert P.getClosingTime() == "15:00"


def test_symbol_lists_per_analyzer():
    assert P.getSymbols("never set") == [] and P.getSymbolSets("never set") == []
    P.setSymbols("alpha", ["600000.CS", "000001.CS"])
    P.setSymbolSets("alpha", ["IF.CF"])
    assert P.getSymbols("alpha") == ["600000.CS", "000001.CS"]
    assert P.getSymbolSets("alpha") == ["IF.CF"]
    with pytest.raises(TypeError):
        P.setSymbols("alpha", ["600519.CS", 600000])
    assert P.getSymbols("alpha") == ["600000.CS", "000001.CS"]


def test_algorithm_parameters_round_trip_as_a_copy():
    param = k.AlgoParam()
    param.on, param.avg_count, param.time_span, param.end_time = True, 10, 300, "143000"
    P.setAlgrParam(param)
    param.avg_count = 99
    stored = P.getAlgrParam()
    assert (stored.on, stored.avg_count, stored.time_span, stored.end_time) == (True, 10, 300, "143000")


def test_fresh_configuration_values_and_version():
    assert (P.getHost(), P.getPort(), P.getUser()) == ("", 0, "")
    assert k.ApiBase.isRealEnv() is False
    assert k.ApiBase.getLoginHost() == "" and k.ApiBase.getConfPath() == ""
    assert k.GlobalBase.getVersion() == "1.0.1664"
