"""Bar dicts from the warm bar cache against the same dicts built in pure Python.

    python3 bench/python/bar_dicts.py      (KOLVEX3_MODULE_DIR: the built module's folder)

Measures DataApiBase.getRangeDaysBarsDF for about 10,000 one-minute bars of one stock, read from
the local cache (filled by a first call), and as the baseline the same list of dicts built by a
Python loop from the same numbers. Prints both rates and the ratio of the times.
"""
from bench_session import (DataSession, SYMBOLS, bar_numbers, best_seconds, kolvex3, pure_python_bar_dicts,
                           report)

TARGET_BARS = 10_000


def range_for_target(first_day):
    days = kolvex3.DataApiBase.getTradeDates("CS", first_day, 20190228, ("D", 1))
    per_day = len(kolvex3.DataApiBase.getRangeDaysBarsDF(days[0], days[0], SYMBOLS[:1], 0, 60, True))
    return days[0], days[min(len(days), -(-TARGET_BARS // per_day)) - 1]


def main():
    with DataSession():
        start, end = range_for_target(20181203)
        query = lambda: kolvex3.DataApiBase.getRangeDaysBarsDF(start, end, SYMBOLS[:1], 0, 60, True)  # noqa: E731
        bars = query()  # fills the cache
        numbers = bar_numbers(bars)

        def pure_python():
            return pure_python_bar_dicts(numbers)

        assert pure_python() == bars
        report(f"getRangeDaysBarsDF, {len(bars)} bars from the warm cache", best_seconds(query),
               best_seconds(pure_python), len(bars), "bars")


if __name__ == "__main__":
    main()
