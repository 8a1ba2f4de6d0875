"""The test peers program (login, strategy server, data host, bar host) for the run tests."""
import io
import json
import os
import pathlib
import secrets
import subprocess
import sys
import threading
import time
from collections import namedtuple

import kolvex3

MODULE_DIR = pathlib.Path(kolvex3.__file__).resolve().parent
PEERS_BINARY = MODULE_DIR.parent / "tests" / "kolvex3_peers"
TESTS_DIR = pathlib.Path(__file__).resolve().parent
EXAMPLES_DIR = TESTS_DIR.parents[1] / "examples"

RecordedEvent = namedtuple("RecordedEvent", "peer event_id tag user resource detail")


class PeersProgram:
    """Started on free loopback ports; stop() ends it. One back-test replay per program.

    `options` are further program options by name ("groups", "quote_span"). With `record` the
    program writes what its peers receive (record()); with `commands` it takes commands on its
    standard input (command()); both serve the end-to-end tests and the benchmarks."""

    def __init__(self, directory, days=2, symbols=2, scenario="backtest", record=False, commands=False, **options):
        self.directory = pathlib.Path(directory)
        self.directory.mkdir(parents=True, exist_ok=True)
        port_file = self.directory / "ports"
        self.record_file = self.directory / "record"
        arguments = [str(PEERS_BINARY), "--scenario", scenario, "--days", str(days), "--symbols", str(symbols),
                     "--port-file", str(port_file)]
        for name, value in options.items():
            arguments += ["--" + name.replace("_", "-"), str(value)]
        if record:
            arguments += ["--record", str(self.record_file)]
        if commands:
            arguments += ["--commands", "stdin"]
        self.process = subprocess.Popen(arguments, stdin=subprocess.PIPE if commands else subprocess.DEVNULL,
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

    def command(self, line):
        """Gives the program one command (it was started with commands=True)."""
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def record(self):
        """What the peers have received so far: (peer, event id, tag, user id, resource name, detail)."""
        if not self.record_file.exists():
            return []
        lines = self.record_file.read_text(encoding="utf-8").splitlines()
        return [RecordedEvent(peer, int(event_id), tag, user, resource, detail)
                for peer, event_id, tag, user, resource, detail in (line.split("\t") for line in lines)]

    def wait_for_record(self, condition):
        """Waits until `condition(record())` holds; returns the record. Only a run that never gets
        there reaches the bound."""
        deadline = time.monotonic() + 60
        while not condition(self.record()):
            if time.monotonic() > deadline:
                raise AssertionError("the peers never received what was awaited: " + repr(self.record()[-20:]))
            time.sleep(0.02)
        return self.record()

    def write_config(self, name="config", instance_id="DEMOBI", **settings):
        """A configuration for these peers in its own folder, with further `settings`; returns its path."""
        folder = self.directory / name
        folder.mkdir(exist_ok=True)
        config = {
            "host": "127.0.0.1", "port": int(self.ports.get("login", self.ports["strategy"])),
            "data_host": "127.0.0.1", "data_port": int(self.ports["data"]),
            "bar_host": "127.0.0.1", "bar_port": int(self.ports["bar"]),
            "user": "tester", "passwd": secrets.token_hex(8), "token": "", "instance_id": instance_id,
            "loglevel": "INFO",
        }
        config.update(settings)
        path = folder / "config.json"
        path.write_text(json.dumps(config), encoding="utf-8")
        return path

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=60)
        if self.process.stdin:
            self.process.stdin.close()
        self.process.stderr.close()


def python_environment(**variables):
    """The environment of a fresh interpreter that imports the built module and the test helpers."""
    environment = dict(os.environ,
                       PYTHONPATH=os.pathsep.join([str(MODULE_DIR), str(EXAMPLES_DIR), str(TESTS_DIR)]))
    environment.setdefault("TZ", "CST-8")
    environment.update(variables)
    return environment


def run_python(script, *arguments, cwd=None, **variables):
    """Runs a script of the tests or examples in a fresh interpreter against the built module, in
    the working directory `cwd` (None: this one); `variables` are set in its environment."""
    # Only a run that hangs comes near the bound.
    return subprocess.run([sys.executable, str(script), *map(str, arguments)], env=python_environment(**variables),
                          cwd=cwd, capture_output=True, text=True, timeout=600)


class BackgroundPython:
    """A script in a fresh interpreter that runs while the test drives the peers; its standard
    output is read as it comes. Used in a with statement, which kills a script still running at
    its end (a test that failed half-way)."""

    def __init__(self, script, *arguments, **variables):
        self.process = subprocess.Popen([sys.executable, str(script), *map(str, arguments)],
                                        env=python_environment(**variables), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self._lines = []
        self._errors = []
        self._changed = threading.Condition()
        self._readers = [threading.Thread(target=self._read, args=(self._text(self.process.stdout), self._lines)),
                         threading.Thread(target=self._read, args=(self._text(self.process.stderr), self._errors))]
        for reader in self._readers:
            reader.start()

    @staticmethod
    def _text(stream):
        # A console line may carry a server's bytes as they came (a corrupted symbol): they are
        # read replaced rather than ending the reader. Lines end at "\n", "\r" or both, and are
        # kept as they came: a progress bar's "\r" stays, so a line written onto the bar's shows.
        return io.TextIOWrapper(stream, errors="replace", newline="")

    def _read(self, stream, lines):
        for line in stream:
            with self._changed:
                lines.append(line)
                self._changed.notify_all()

    def wait_for_line(self, start):
        """Waits until the script has printed a line that begins with `start`; only a script that
        never gets there reaches the bound."""
        with self._changed:
            if not self._changed.wait_for(lambda: any(line.startswith(start) for line in self._lines), timeout=60):
                raise AssertionError(f"no line {start!r} in:\n" + "".join(self._lines) + "".join(self._errors))

    def finish(self, timeout=600):
        """Waits for the script's end; returns it as subprocess.run would. Only a run that hangs
        comes near the bound."""
        self.process.wait(timeout=timeout)
        for reader in self._readers:
            reader.join()
        return subprocess.CompletedProcess(self.process.args, self.process.returncode, "".join(self._lines),
                                           "".join(self._errors))

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.process.poll() is None:
            self.process.kill()
        self.finish()
