"""Field columns of a day range from the warm field store against numpy arrays built from tuples.

    python3 bench/python/field_columns.py      (KOLVEX3_MODULE_DIR: the built module's folder)

Measures DataApiBase.getFieldsRangeDays in the column form over every trading day of the shared
fixture for its daily fields (read from the local store, filled by a first call), and as the
baseline the same columns built by numpy from a list of (tradeDate, symbol, field...) tuples of
the same numbers. Prints rows per second of both and the ratio of the times.
"""
import numpy as np

from bench_session import FIELDS, SYMBOLS, DataSession, best_seconds, kolvex3, report


def main():
    with DataSession():
        days = kolvex3.DataApiBase.getTradeDates("CS", 20181203, 20190228, ("D", 1))
        query = lambda: kolvex3.DataApiBase.getFieldsRangeDays(SYMBOLS[0], FIELDS, days[0], days[-1], True)  # noqa: E731
        columns = query()  # fills the store
        rows = [tuple([int(columns["tradeDate"][index]), str(columns["symbol"][index])] +
                      [float(columns[field][index]) for field in FIELDS]) for index in range(len(days))]
        layout = [("tradeDate", np.int32), ("symbol", "U16")] + [(field, np.float64) for field in FIELDS]

        def numpy_from_tuples():
            table = np.array(rows, dtype=layout)
            return {name: table[name] for name, _ in layout}

        baseline = numpy_from_tuples()
        assert all(np.array_equal(baseline[name], columns[name], equal_nan=name not in ("symbol", "tradeDate"))
                   for name in ["tradeDate"] + FIELDS)
        calls = 100
        report(f"getFieldsRangeDays column form, {len(days)} days x {len(FIELDS)} fields from the warm store",
               best_seconds(lambda: [query() for _ in range(calls)]),
               best_seconds(lambda: [numpy_from_tuples() for _ in range(calls)]), calls * len(days), "rows")


if __name__ == "__main__":
    main()
