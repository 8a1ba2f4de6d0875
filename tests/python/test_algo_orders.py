"""ApiBase.targetPositionAlgo: the algorithm check and the focus check reach Python with their texts,
whether algorithmic orders are on or off."""
import pytest

import kolvex3 as k

A = k.ApiBase


pytestmark = pytest.mark.usefixtures("clean_strategy_state")


def algo_param(on):
    param = k.AlgoParam()
    param.on = on
    param.time_span = 60
    return param


@pytest.mark.parametrize("on", [False, True])
def test_only_vwap_is_accepted(on):
    k.init_param.setAlgrParam(algo_param(on))
    for algorithm in ["VWAP", "twap", ""]:
        with pytest.raises(RuntimeError, match=r"^The algr only support vwap algorithm!$"):
            A.targetPositionAlgo("", algorithm, "600000.CS", 100.0, k.EPositionSide.LONG)


@pytest.mark.parametrize("on", [False, True])
def test_a_symbol_neither_focused_nor_held_is_refused(on):
    k.init_param.setAlgrParam(algo_param(on))
    with pytest.raises(RuntimeError, match=r"^symbol not focus and position: 'NOSUCH\.CS'$"):
        A.targetPositionAlgo("ignored", "vwap", "NOSUCH.CS", 100.0, k.EPositionSide.SHORT)


def test_the_side_is_a_position_side():
    with pytest.raises(TypeError):
        A.targetPositionAlgo("", "vwap", "600000.CS", 100.0, 1)
