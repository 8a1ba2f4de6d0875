"""A back-test whose bar cache refuses writes, end to end against the test peers: the failed
save is shown on the console and the run ends through the exit path with the store's code (its
history reads would come back empty, so its results would be wrong)."""
import contextlib
import os
import subprocess

import pytest

from peers_program import PEERS_BINARY, TESTS_DIR, PeersProgram, run_python

pytestmark = pytest.mark.skipif(not PEERS_BINARY.exists(), reason="the test peers program is not built")

RECORDER = TESTS_DIR / "recording_strategy.py"
OPEN_FAILED = 204


@contextlib.contextmanager
def refusing_writes(folder):
    """`folder` as a folder that refuses writes: a read-only tmpfs mounted on it where this runs
    as root and may mount, otherwise a file in its place."""
    if os.geteuid() == 0:
        folder.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=1m", "tmpfs", str(folder)],
                                 capture_output=True, check=False)
        if mounted.returncode == 0:
            try:
                yield
            finally:
                subprocess.run(["umount", str(folder)], check=True)
            return
        folder.rmdir()
    folder.write_text("not a folder", encoding="ascii")
    yield


def test_a_bar_cache_that_refuses_writes_ends_the_back_test_with_the_stores_code(tmp_path):
    peers = PeersProgram(tmp_path / "peers")
    try:
        config = peers.write_config()
        data = config.parent / "data"
        data.mkdir()
        with refusing_writes(data / "bar"):
            result = run_python(RECORDER, config)
    finally:
        peers.stop()
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Save bars to local cache failed!tradedate=" in result.stdout
    assert f"Strategy exit exception !!!code={OPEN_FAILED}" in result.stdout
    terminations = [line for line in result.stdout.splitlines() if line.startswith("CALL onTerminate")]
    assert [line.split()[2] for line in terminations] == [str(OPEN_FAILED)]
