"""DataApiBase's stand-alone data session against the test peers, each in a fresh interpreter."""
import pathlib
import textwrap

import pytest

from loopback_ports import refused_port
from peers_program import PEERS_BINARY, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

FIELD_LIMIT = 20  # the login peer's maxFactorCount


@pytest.fixture(scope="module")
def peers(tmp_path_factory):
    program = PeersProgram(tmp_path_factory.mktemp("peers"))
    if "login" not in program.ports:
        program.stop()
        pytest.fail("the peers program wrote no login port")
    yield program
    program.stop()


def run_session(tmp_path, peers, body, login_port=None, data_endpoint="", fields=("pe",)):
    """Runs `body` after a data session started with the peers; prints what the body prints. The
    session runs in the working directory tmp_path / "work", where its log lands. start() takes
    the data folder, tmp_path / "data" by default."""
    (tmp_path / "work").mkdir()
    script = tmp_path / "session.py"
    script.write_text(textwrap.dedent("""
        import sys
        import kolvex3 as k
        D = k.DataApiBase
        def start(directory={directory!r}):
            D.initialize(directory, "tester", "not-a-real-secret", "127.0.0.1", {port}, {endpoint!r},
                         [], ["600000.CS", "000001.CS"], {fields!r}, "", False)
    """).format(directory=str(tmp_path / "data"), port=login_port or int(peers.ports["login"]),
                endpoint=data_endpoint, fields=list(fields)) + textwrap.dedent(body))
    return run_python(script, cwd=tmp_path / "work")


def failed_start(tmp_path, peers, **options):
    """Starts a session that is expected to fail; the failure is printed as "failed: <text>"."""
    return run_session(tmp_path, peers, """
        try:
            start()
        except RuntimeError as error:
            print("failed:", error)
    """, **options)


def test_a_session_answers_calendar_reference_and_field_queries(tmp_path, peers):
    result = run_session(tmp_path, peers, """
        start()
        start()  # a second start while the session runs does nothing
        assert D.isTradingDate(20190103, "CS") and not D.isTradingDate(20190105, "CS")
        assert D.getPrevTradeDate("CS", 20190104) == 20190103
        assert D.getRefData("600000.CS").symbol == "600000.CS"
        assert D.getTradeDayInterval("600000.CS", 20190102, 20190104) == 3
        assert D.getFieldDataType("pe") == k.EFieldDataType.SERIES
        nested = D.getFieldsRangeDays("600000.CS", ["pe"], 20190102, 20190104, False)
        assert sorted(nested) == [20190102, 20190103, 20190104]
        columns = D.getFieldsRangeDays("600000.CS", ["pe"], 20190102, 20190104, True)
        assert list(columns)[:2] == ["tradeDate", "symbol"] and len(columns["pe"]) == 3
        assert columns["tradeDate"].dtype.name == "int32" and columns["pe"].dtype.name == "float64"
        D.release()
        D.release()
        print("ok")
    """)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.splitlines()[-1] == "ok"


def test_a_session_logs_under_its_working_directory_and_nowhere_else(tmp_path, peers):
    result = run_session(tmp_path, peers, """
        start()
        D.release()
        print("ok")
    """)
    assert result.returncode == 0, result.stdout + result.stderr
    work = tmp_path / "work"
    logs = list((work / "log").glob("algo.strategy_*.log"))
    assert len(logs) == 1 and logs[0].stat().st_size > 0
    assert [path.name for path in work.iterdir()] == ["log"]
    assert [path.name for path in (work / "log").iterdir()] == [logs[0].name]
    assert not (tmp_path / "data" / "log").exists()


def test_a_session_can_start_again_after_a_release(tmp_path, peers):
    result = run_session(tmp_path, peers, """
        for attempt in range(2):
            start()
            assert D.getRefData("000001.CS").symbol == "000001.CS"
            D.release()
        print("ok")
    """)
    assert result.returncode == 0, result.stdout + result.stderr


def test_a_refused_login_fails_the_start(tmp_path, peers):
    with refused_port() as port:
        result = failed_start(tmp_path, peers, login_port=port)
    assert "failed: login failed!user=tester" in result.stdout, result.stderr
    assert "not-a-real-secret" not in result.stdout + result.stderr


def test_a_data_host_that_cannot_be_reached_fails_the_start(tmp_path, peers):
    with refused_port() as port:
        result = failed_start(tmp_path, peers, data_endpoint=f"127.0.0.1:{port}")
    line = [line for line in result.stdout.splitlines() if line.startswith("failed:")]
    assert line and line[0].startswith("failed: init data failed!user=tester|msg="), result.stdout + result.stderr
    assert " eno=" in line[0]


@pytest.mark.parametrize("folder, reason", [
    ("plain", "Not a directory"),  # a file where the data folder should be
    ("plain/data", "Not a directory"),  # a file in its path
    ("x" * 300, "File name too long"),
    ("plain/../data2", "Not a directory"),  # ".." after a file, which the system refuses to enter
], ids=["file-in-its-place", "file-in-its-path", "name-too-long", "parent-of-a-file"])
def test_a_data_folder_that_cannot_be_made_fails_the_start_with_its_reason(tmp_path, peers, folder, reason):
    (tmp_path / "plain").write_text("a file")
    directory = tmp_path / folder
    result = run_session(tmp_path, peers, f"""
        try:
            start({str(directory)!r})
            print("started")
        except RuntimeError as error:
            print("failed:", error)
        start()  # a folder that can be made starts the session in the same process
        assert D.getRefData("600000.CS").symbol == "600000.CS"
        D.release()
        print("ok")
    """)
    assert result.returncode == 0, result.stdout + result.stderr
    lines = result.stdout.splitlines()
    assert [line for line in lines if line.startswith(("failed:", "started"))] == [
        f"failed: create data directory failed!dir={directory} :{reason}"], result.stdout + result.stderr
    assert lines[-1] == "ok"


def test_a_data_folder_through_a_link_and_its_parent_step_is_where_the_system_opens_it(tmp_path, peers):
    # link/.. is the parent of the link's target, not tmp_path: the folder and the stored bars
    # are there.
    (tmp_path / "elsewhere" / "inner").mkdir(parents=True)
    (tmp_path / "link").symlink_to(tmp_path / "elsewhere" / "inner")
    result = run_session(tmp_path, peers, f"""
        start({str(tmp_path / "link" / ".." / "data")!r})
        bars = D.getTradeDayBars(20190103, ["600000.CS"], 60)
        print("bars", len(bars["600000.CS"]))
        D.release()
    """)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "bars 240" in result.stdout.splitlines(), result.stdout + result.stderr
    assert not (tmp_path / "data").exists()
    assert any(path.is_file() for path in (tmp_path / "elsewhere" / "data").rglob("*"))


def test_a_start_that_empties_the_bar_cache_through_a_link_empties_the_one_the_system_opens(tmp_path, peers):
    # A local base copy that does not read empties the bar cache at the start. Through link/..,
    # that cache lies beside the link's target; the folder of the path's text form is another
    # one and keeps its files.
    (tmp_path / "elsewhere" / "inner").mkdir(parents=True)
    (tmp_path / "link").symlink_to(tmp_path / "elsewhere" / "inner")
    cache = tmp_path / "elsewhere" / "data" / "bar"
    cache.mkdir(parents=True)
    (cache / "20190102.db").write_text("stale bars")
    (tmp_path / "elsewhere" / "data" / "BASE").write_bytes(b"\x0a")  # does not read
    unrelated = tmp_path / "data" / "bar" / "20190102.db"
    unrelated.parent.mkdir(parents=True)
    unrelated.write_text("other bars")
    result = run_session(tmp_path, peers, f"""
        start({str(tmp_path / "link" / ".." / "data")!r})
        D.release()
        print("ok")
    """)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.splitlines()[-1] == "ok"
    assert not (cache / "20190102.db").exists()
    assert cache.is_dir()
    assert unrelated.read_text() == "other bars"


def test_more_fields_than_the_user_may_require(tmp_path, peers):
    result = failed_start(tmp_path, peers, fields=[f"F{index}" for index in range(FIELD_LIMIT + 1)])
    assert (f"failed: Strategy require fields exceed limited! eno=343limit is {FIELD_LIMIT}"
            in result.stdout), result.stdout + result.stderr


def test_a_session_answers_lists_of_dates_exchange_rates_and_set_members(tmp_path, peers):
    result = run_session(tmp_path, peers, """
        start()
        # The three trading days up to a trading day; before a holiday, the three before it.
        assert D.getPrevTradeDates("CS", 20190104, 3, "D", 0) == [20190102, 20190103, 20190104]
        assert D.getPrevTradeDates("CS", 20190101, 3, "D", 0) == [20181227, 20181228, 20181231]
        daily, usd, hkd = k.EExchangeRateType.ERT_DAILY, k.ECurrencyExchange.CE_USD2CNY, k.ECurrencyExchange.CE_HKD2CNY
        rows = D.getExchangeRate(daily, usd, 20181201, 20190131, True)
        assert rows == [{"DATE": 20181203, "MED_PRI": 6.8852}, {"DATE": 20190102, "MED_PRI": 6.8632}], rows
        assert [list(row) for row in rows] == [["DATE", "MED_PRI"]] * 2
        assert [(type(row["DATE"]), type(row["MED_PRI"])) for row in rows] == [(int, float)] * 2
        by_date = D.getExchangeRate(daily, hkd, 20190101, 20190131, False)
        assert by_date == {20190102: 0.8768}, by_date
        monthly = k.EExchangeRateType.ERT_MONTH
        assert D.getExchangeRate(monthly, usd, 20181201, 20190131, True) == []
        assert D.getExchangeRate(monthly, usd, 20181201, 20190131, False) == {}
        # 600087.CS leaves the index set on 2019-01-16.
        codes = D.getTradingCodes(["MI.SET", "000300.SET"], 20190116)
        assert list(codes) == ["000300.SET", "MI.SET"], codes
        assert codes["000300.SET"] == ["000001.CS", "600000.CS", "600519.CS"], codes
        assert codes["MI.SET"] == ["CUZ0.CF", "IFM1.CF", "IFZ0.CF", "RBZ0.CF", "RBZ1.CF"], codes
        assert "600087.CS" in D.getTradingCodes(["000300.SET"], 20190115)["000300.SET"]
        assert D.getContinuousSymbol("000300.SET", 20190116) == "000001.CS"
        assert D.getContinuousSymbol("000300.SET", 20181130) == ""  # no member before the set began
        D.release()
        print("ok")
    """)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.splitlines()[-1] == "ok"


def test_a_stored_tick_blob_damaged_at_its_head_is_fetched_again_in_both_forms(tmp_path, peers):
    # The first byte of the stored quote list made a head of a larger tag: read with an optional
    # read it gave no quote and no error. It does not read whole, so the day is fetched again.
    result = run_session(tmp_path, peers, """
        import pathlib, sqlite3
        start()
        assert len(D.getTradeDayQuotesDF(20190103, "600000.CS")) == 10
        (day,) = [path for path in pathlib.Path({directory!r}).rglob("20190103") if path.is_file()]
        for read in (D.getTradeDayQuotesDF, D.getTradeDayQuotes):
            with sqlite3.connect(day) as db:
                (data,) = db.execute("SELECT data FROM BAR WHERE symbol='600000.CS' AND type=0").fetchone()
                db.execute("UPDATE BAR SET data=? WHERE symbol='600000.CS' AND type=0", (b"\\x19" + data[1:],))
            db.close()
            print(read.__name__, len(read(20190103, "600000.CS")))
        D.release()
    """.replace("{directory!r}", repr(str(tmp_path / "data"))))
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.splitlines()[-2:] == ["getTradeDayQuotesDF 10", "getTradeDayQuotes 10"]
