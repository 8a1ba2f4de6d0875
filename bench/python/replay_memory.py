"""Peak memory of a back-test replay against the number of its events: 10^5 and 10^6 ticks into
the silent strategy, each in a process of its own (replay_run.py).

    python3 bench/python/replay_memory.py      (KOLVEX3_MODULE_DIR: the built module's folder)

Prints both peaks and their ratio: a replay must not hold on to what it has dispatched, so ten
times the events must not raise the peak (goal: a ratio near 1).
"""
from backtest_replay import replay


def main():
    small = replay(100_000)
    large = replay(1_000_000)
    print(f"peak resident memory of a replay: {small['peak_kib'] / 1024:,.1f} MiB for {small['quotes']:,} ticks, "
          f"{large['peak_kib'] / 1024:,.1f} MiB for {large['quotes']:,} ticks; "
          f"ratio {large['peak_kib'] / small['peak_kib']:.3f} (goal: about 1)")


if __name__ == "__main__":
    main()
