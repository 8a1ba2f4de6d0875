#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the fuzz targets need.
# Idempotent: when every package is present it returns at once without touching apt.
set -euo pipefail

packages=(
  cmake ninja-build g++ git
  libboost-python-dev libboost-numpy-dev python3-dev python3-numpy python3-pytest
  libsqlite3-dev sqlite3 liblz4-dev python3-lz4 libjsoncpp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libprotobuf-dev protobuf-compiler
  clang libclang-rt-14-dev
  mold
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# A fresh machine often runs its own package update at boot, and two set-ups may run at once:
# while another process holds one of the package manager's locks, apt-get is tried again every
# few seconds, up to this bound (KOLVEX3_APT_LOCK_WAIT_SECONDS, 15 minutes unless set).
lock_wait_seconds=${KOLVEX3_APT_LOCK_WAIT_SECONDS:-900}
lock_retry_seconds=5

# Runs apt-get with the given arguments; a run refused only because a lock is held is said and
# repeated until the bound has passed. Anything else (and the last refusal) ends it as apt-get did.
# A refused run has changed nothing, so running it again is safe.
apt_get_waiting_for_lock() {
  local deadline=$((SECONDS + lock_wait_seconds)) errors status held
  errors=$(mktemp)
  while :; do
    status=0
    "${sudo_cmd[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || status=$?
    held=$(grep -m 1 -o "Could not get lock.*" "$errors" || true)
    if ((status != 0)) && [ -n "$held" ] && ((SECONDS < deadline)); then
      echo "waiting for the package manager: $held (up to $((deadline - SECONDS)) s more)"
      sleep "$lock_retry_seconds"
      continue
    fi
    cat "$errors" >&2
    rm -f "$errors"
    if ((status != 0)) && [ -n "$held" ]; then
      echo "gave up: the package manager's lock was still held after ${lock_wait_seconds} s" >&2
    fi
    return "$status"
  done
}

apt_get_waiting_for_lock update -q
apt_get_waiting_for_lock install -y -q --no-install-recommends "${missing[@]}"
