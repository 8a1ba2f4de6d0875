"""VWAP orders in a back-test run against the test peers, each run in a fresh interpreter: the
profile comes from the bars the preparation put in the local cache, and every bar after the
order sends a slice."""
import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

STRATEGY = TESTS_DIR / "vwap_strategy.py"


def fields(stdout, head):
    return [line.split()[1:] for line in stdout.splitlines() if line.startswith(head + " ")]


def test_every_bar_after_the_order_sends_a_slice_in_whole_lots(peers):
    result = run_python(STRATEGY, peers.write_config(), 60, 1000000)
    assert result.returncode == 0, result.stderr
    assert fields(result.stdout, "ALGO") == [["True"]]
    bars = fields(result.stdout, "BAR")
    ordered = bars[0][0]
    later_bars = [bar for bar in bars[1:] if bar[0] == ordered]
    orders = fields(result.stdout, "ORDER")
    # The peer fills each slice but reports no position: every slice starts from nothing held.
    assert len(orders) == len(later_bars) > 0
    for symbol, qty in orders:
        assert symbol == ordered
        assert float(qty) > 0 and float(qty) % 100 == 0 and float(qty) < 1000000


def test_slots_other_than_the_replayed_bars_turn_the_orders_off(peers):
    result = run_python(STRATEGY, peers.write_config(), 300, 1000000)
    assert result.returncode == 0, result.stderr
    assert fields(result.stdout, "ALGO") == [["False"]]
    ordered = fields(result.stdout, "BAR")[0][0]
    assert fields(result.stdout, "ORDER") == [[ordered, "1e+06"]]
