#!/usr/bin/env bash
# The README's run command: installs what is missing, builds, starts the test peers (login,
# strategy server, data host and bar host of the shared fixture) on free loopback ports, and runs
# examples/sample_strategy.py against them as a back-test of a few fixture days. Prints the
# strategy's own lines and the "[BackTest Result]" block; the exit status is 0 only when the
# run completed. The peers are stopped whatever happens.
#   scripts/run.sh [DAYS]
set -euo pipefail
cd "$(dirname "$0")/.."

days="${1:-3}"
case "$days" in ''|*[!0-9]*) echo "DAYS must be a number" >&2; exit 2 ;; esac

# The markets' own zone (UTC+8), for the peers and the strategy alike.
export TZ="${TZ:-CST-8}"

bash scripts/install-deps.sh
dir=$(bash scripts/build.sh default | tail -n 1)

work=$(mktemp -d)
peers_pid=""
stop_peers() {
  if [ -n "$peers_pid" ]; then
    kill "$peers_pid" 2>/dev/null || true
    wait "$peers_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_peers EXIT

"$dir/tests/kolvex3_peers" --scenario backtest --days "$days" --symbols 2 \
  --port-file "$work/ports" >"$work/peers.log" 2>&1 &
peers_pid=$!

# The peers write the port file once all of them listen; bounded only by a peer that died.
for _ in $(seq 600); do
  [ -s "$work/ports" ] && break
  kill -0 "$peers_pid" 2>/dev/null || { cat "$work/peers.log" >&2; echo "the peers did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/ports" ] || { echo "the peers wrote no port file" >&2; exit 1; }

port_of() { sed -n "s/^$1=\([0-9]*\)$/\1/p" "$work/ports"; }
login_port=$(port_of login)
[ -n "$login_port" ] || login_port=$(port_of strategy)

# A fresh password per run: the peers accept any, and none is kept in the repository.
password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
mkdir -p "$work/config"
umask 077
cat >"$work/config/config.json" <<JSON
{
  "host": "127.0.0.1",
  "port": $login_port,
  "data_host": "127.0.0.1",
  "data_port": $(port_of data),
  "bar_host": "127.0.0.1",
  "bar_port": $(port_of bar),
  "user": "demo",
  "passwd": "$password",
  "token": "",
  "instance_id": "DEMOBI",
  "loglevel": "INFO"
}
JSON

PYTHONPATH="$PWD/$dir/python:$PWD/examples" /usr/bin/python3 examples/sample_strategy.py "$work/config/config.json"
