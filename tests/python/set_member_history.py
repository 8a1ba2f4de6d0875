"""The history strategy with the index set 000300.SET in its pool: on its first bar it prints one
"MEMBER" line per symbol given, with the number of one-minute bars of the symbol's history (read
from the local cache the run has prepared), then it ends the run.

    python3 set_member_history.py CONFIG_FILE SYMBOL ...
"""
import pathlib
import sys

import kolvex3
from history_strategy import HISTORY_BARS, run


def print_histories(symbols):
    def on_first_bar(_bar):
        for symbol in symbols:
            bars = kolvex3.ApiBase.getBarsHistory(symbol, 60, HISTORY_BARS, 0, 0)
            print("MEMBER", symbol, len(bars), flush=True)
    return on_first_bar


if __name__ == "__main__":
    kolvex3.init_param.setSymbolSets("main", ["000300.SET"])
    run(pathlib.Path(sys.argv[1]).resolve(), print_histories(sys.argv[2:]))
