"""The strategy-side helper that kolvex3's bridge expects on every analyzer and API object.

During selected callbacks the bridge makes some private methods of this class public on the
object: ``setFocusSymbols`` and its kin only inside ``on_initialize``, ``set_focus_symbols``
inside ``on_before_market_open``, ``get_bars_now`` inside ``on_handle_data``, and the order and
data functions after start-up. Each method forwards to the module's static functions with the
analyzer's name, so that a strategy can say ``self.setFocusSymbols([...])``.
"""
import kolvex3


class AnalyzerApi:
    """Mix into a strategy (or use as its API object); ``name`` is the analyzer's name."""

    def __init__(self, name):
        self.name = name

    # --- Set-up, public inside on_initialize ---

    def __setFocusSymbols(self, symbols):
        kolvex3.ApiBase.setFocusSymbolsCpp(self.name, list(symbols))

    def __set_focus_symbols(self, symbols):
        kolvex3.ApiBase.setFocusSymbolsCpp(self.name, list(symbols))

    def __setRequireBars(self, span_seconds, count):
        kolvex3.ApiBase.setRequireBarsCpp(int(span_seconds), count)

    def __setRequireFields(self, fields):
        kolvex3.ApiBase.setRequireFieldsCpp(list(fields))

    def __setSymbolPool(self, symbol_sets, symbols):
        # Applied by the engine once on_initialize has returned.
        kolvex3.init_param.setSymbolSets(self.name, list(symbol_sets))
        kolvex3.init_param.setSymbols(self.name, list(symbols))

    def __setRequireData(self, symbol_sets, symbols, fields, bars):
        kolvex3.ApiBase.setRequireDataCpp(self.name, list(symbol_sets), list(symbols), list(fields),
                                          [(kolvex3.ETimeSpan(span), count) for span, count in bars])

    def __set_vwap_algrithm(self, algo_param):
        kolvex3.init_param.setAlgrParam(algo_param)

    # --- Orders ---

    def __targetPosition(self, symbol, qty, price=0.0, side=1, tif=0, remark="", order_flag=0):
        return kolvex3.ApiBase.targetPositionCpp(symbol, float(qty), float(price), side, tif, remark,
                                                 self.name, order_flag)

    def __target_position(self, symbol, qty, price=0.0, side=1, tif=0, remark="", order_flag=0):
        return self.__targetPosition(symbol, qty, price, side, tif, remark, order_flag)

    def __targetPercent(self, symbol, percent, price=0.0, side=1, tif=0, remark=""):
        return kolvex3.ApiBase.targetPercentCpp(symbol, float(percent), float(price), side, tif, remark,
                                                self.name)

    def __target_percent(self, symbol, percent, price=0.0, side=1, tif=0, remark=""):
        return self.__targetPercent(symbol, percent, price, side, tif, remark)

    def __cancelOrder(self, symbol, side=kolvex3.EPositionSide.LONG, remark=""):
        kolvex3.ApiBase.cancelOrderCpp(symbol, side, remark, self.name)

    def __cancel_order(self, symbol, side=kolvex3.EPositionSide.LONG, remark=""):
        self.__cancelOrder(symbol, side, remark)

    # --- Data ---

    def __get_bars_now(self, symbols):
        return kolvex3.ApiBase.getBarsNowDF(list(symbols))

    def __getBarsHistory(self, symbol, span_seconds, count, price_mode=0, skip_fill=0):
        return kolvex3.ApiBase.getBarsHistory(symbol, int(span_seconds), count, price_mode, skip_fill)

    def __get_bars_history(self, symbol, span_seconds, count, price_mode=0, skip_fill=0):
        return kolvex3.ApiBase.getBarsHistoryDF(symbol, int(span_seconds), count, price_mode, skip_fill)

    def __getFieldsOneDay(self, symbols, fields, trade_date, column_form=False):
        return kolvex3.DataApiBase.getFieldsOneDay(list(symbols), list(fields), trade_date, column_form)

    def __get_value_field(self, symbols, fields, trade_date, column_form=False):
        return self.__getFieldsOneDay(symbols, fields, trade_date, column_form)

    def __getFieldsRangeDays(self, symbol, fields, start_date, end_date, column_form=False):
        return kolvex3.DataApiBase.getFieldsRangeDays(symbol, list(fields), start_date, end_date, column_form)

    def __getFieldsCountDays(self, symbol, fields, end_date, count, column_form=False):
        return kolvex3.DataApiBase.getFieldsCountDays(symbol, list(fields), end_date, count, column_form)

    def __getStockFinFields(self, symbols, fields, trade_date, report_period="", column_form=False):
        return kolvex3.DataApiBase.getStockFinFields(list(symbols), list(fields), trade_date, report_period,
                                                     column_form)

    def __get_finance_field(self, symbols, fields, trade_date, report_period="", column_form=False):
        return self.__getStockFinFields(symbols, fields, trade_date, report_period, column_form)

    def __getTableFieldOneDay(self, symbol, field, trade_date, columns=(), column_form=False):
        return kolvex3.DataApiBase.getTableFieldOneDay(symbol, field, trade_date, list(columns), column_form)

    def __get_table_field(self, symbol, field, trade_date, columns=(), column_form=False):
        return self.__getTableFieldOneDay(symbol, field, trade_date, columns, column_form)

    def __getTableFieldRangeDays(self, symbol, field, start_date, end_date, columns=(), column_form=False):
        return kolvex3.DataApiBase.getTableFieldRangeDays(symbol, field, start_date, end_date, list(columns),
                                                          column_form)

    def __getTableFieldCountDays(self, symbol, field, end_date, count, columns=(), column_form=False):
        return kolvex3.DataApiBase.getTableFieldCountDays(symbol, field, end_date, count, list(columns),
                                                          column_form)
