"""What a run leaves behind: native threads and open descriptors in its own process, temporary
files in its folders.

A script takes a snapshot() before its run and calls report(snapshot) after it, which prints one
"LEFTOVERS {json}" line for the end-to-end tests: the thread counts before and after (once the
run's own threads had time to leave), and the descriptors opened since the snapshot that are
still open, apart from those of the process-wide socket core that the next run uses again.
"""
import json
import os
import pathlib
import time

# Threads a run leaves on purpose: the process-wide socket core's I/O thread and the clock's
# refresh thread, which the next run uses again.
PROCESS_WIDE_THREADS = 2
# The socket core's epoll set and eventfd; its wake-up pipe is a loopback TCP pair of the process.
PROCESS_WIDE_DESCRIPTORS = ("anon_inode:[eventpoll]", "anon_inode:[eventfd]")
# What SQLite, the stores and the base-data file leave when a write does not finish.
TEMPORARY_FILE_PATTERNS = ("*.tmp", "*-journal", "*-wal", "*-shm")


def native_thread_count():
    return len(os.listdir("/proc/self/task"))


def tcp_connections():
    """Socket inode -> (local port, remote port) of the TCP sockets of the network namespace."""
    connections = {}
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table, encoding="ascii") as lines:
            for line in list(lines)[1:]:
                fields = line.split()
                connections[fields[9]] = (int(fields[1].split(":")[1], 16), int(fields[2].split(":")[1], 16))
    return connections


def open_descriptors():
    """Descriptor number -> its target: a path, "anon_inode:[...]", or "socket:[inode]"."""
    targets = {}
    for name in os.listdir("/proc/self/fd"):
        try:
            targets[int(name)] = os.readlink(f"/proc/self/fd/{name}")
        except OSError:
            pass  # the descriptor of the listing itself, closed meanwhile
    return targets


def snapshot():
    return {"threads": native_thread_count(), "descriptors": open_descriptors()}


def threads_after_run(baseline):
    """The native thread count once the run's own threads are gone, or after a bound only a thread
    that never ends reaches (a detached thread may still be leaving when the run returns)."""
    deadline = time.monotonic() + 30
    while native_thread_count() > baseline + PROCESS_WIDE_THREADS and time.monotonic() < deadline:
        time.sleep(0.05)
    return native_thread_count()


def left_descriptors(opened):
    """The opened targets that are not the socket core's; a TCP socket is named by its ports."""
    connections = tcp_connections()
    sockets = {target: connections.get(target[len("socket:["):-1]) for target in opened
               if target.startswith("socket:[")}
    own_ends = {ports for ports in sockets.values() if ports}
    left = []
    for target in opened:
        ports = sockets.get(target)
        if target in PROCESS_WIDE_DESCRIPTORS or (ports and (ports[1], ports[0]) in own_ends):
            continue
        left.append(f"{target} tcp port {ports[0]}->{ports[1]}" if ports else target)
    return left


def report(before):
    threads = threads_after_run(before["threads"])
    opened = [target for number, target in sorted(open_descriptors().items())
              if before["descriptors"].get(number) != target]
    print("LEFTOVERS " + json.dumps({"threads_before": before["threads"], "threads_after": threads,
                                     "left_descriptors": left_descriptors(opened)}), flush=True)


def assert_nothing_left(stdout, run_folder, temporary_folder):
    """Only the process-wide services may outlive the run that printed its report to `stdout`; no
    temporary file may stay in the folder it ran in, nothing at all in the TMPDIR it was given."""
    lines = [line for line in stdout.splitlines() if line.startswith("LEFTOVERS ")]
    assert lines, "the run printed no LEFTOVERS line:\n" + stdout
    left = json.loads(lines[-1][len("LEFTOVERS "):])
    assert left["threads_after"] <= left["threads_before"] + PROCESS_WIDE_THREADS, left
    assert left["left_descriptors"] == [], left
    temporary = [str(path) for pattern in TEMPORARY_FILE_PATTERNS for path in pathlib.Path(run_folder).rglob(pattern)]
    assert temporary == []
    assert list(pathlib.Path(temporary_folder).iterdir()) == []


def temporary_folder(parent):
    """A fresh folder to give a run as its TMPDIR."""
    folder = pathlib.Path(parent) / "tmp"
    folder.mkdir()
    return folder
