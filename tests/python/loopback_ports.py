"""Loopback ports for tests that need a connect to be refused."""
import contextlib
import socket


@contextlib.contextmanager
def refused_port():
    """A loopback port on which connects are refused, held (bound, not listening) while the with
    block runs: were it free, the system could give it to a peer of another test process, which
    would take the connects that are meant to fail and count them as its own clients'."""
    with socket.socket() as holder:
        holder.bind(("127.0.0.1", 0))
        yield holder.getsockname()[1]
