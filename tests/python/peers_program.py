"""The test peers program (login, strategy server, data host, bar host) for the run tests."""
import json
import os
import pathlib
import secrets
import subprocess
import sys
import time

import kolvex3

MODULE_DIR = pathlib.Path(kolvex3.__file__).resolve().parent
PEERS_BINARY = MODULE_DIR.parent / "tests" / "kolvex3_peers"
TESTS_DIR = pathlib.Path(__file__).resolve().parent
EXAMPLES_DIR = TESTS_DIR.parents[1] / "examples"


class PeersProgram:
    """Started on free loopback ports; stop() ends it. One back-test replay per program."""

    def __init__(self, directory, days=2, symbols=2):
        self.directory = pathlib.Path(directory)
        self.directory.mkdir(parents=True, exist_ok=True)
        port_file = self.directory / "ports"
        self.process = subprocess.Popen(
            [str(PEERS_BINARY), "--scenario", "backtest", "--days", str(days), "--symbols", str(symbols),
             "--port-file", str(port_file)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.ports = self._wait_for_ports(port_file)

    def _wait_for_ports(self, port_file):
        # Only a peer that never comes up reaches the bound.
        deadline = time.monotonic() + 120
        while not port_file.exists():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError("the peers did not start: " + self.process.stderr.read().decode())
            time.sleep(0.05)
        return dict(line.split("=") for line in port_file.read_text().split())

    def write_config(self, name="config"):
        """A configuration for these peers in its own folder; returns its path."""
        folder = self.directory / name
        folder.mkdir(exist_ok=True)
        config = {
            "host": "127.0.0.1", "port": int(self.ports.get("login", self.ports["strategy"])),
            "data_host": "127.0.0.1", "data_port": int(self.ports["data"]),
            "bar_host": "127.0.0.1", "bar_port": int(self.ports["bar"]),
            "user": "tester", "passwd": secrets.token_hex(8), "token": "", "instance_id": "DEMOBI",
            "loglevel": "INFO",
        }
        path = folder / "config.json"
        path.write_text(json.dumps(config), encoding="utf-8")
        return path

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=60)
        self.process.stderr.close()


def run_python(script, *arguments):
    """Runs a script of the tests or examples in a fresh interpreter against the built module."""
    environment = dict(os.environ,
                       PYTHONPATH=os.pathsep.join([str(MODULE_DIR), str(EXAMPLES_DIR), str(TESTS_DIR)]))
    environment.setdefault("TZ", "CST-8")
    # Only a run that hangs comes near the bound.
    return subprocess.run([sys.executable, str(script), *map(str, arguments)], env=environment,
                          capture_output=True, text=True, timeout=600)
