#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the C++ tests through CTest
# and the Python tests through pytest against the built module. Non-zero on any failure.
# With tsan: builds the binaries of the threaded tests alone and runs those under ThreadSanitizer.
#   scripts/test.sh [default|sanitize|tsan]
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-default}"
bash scripts/install-deps.sh

# Test processes run side by side, one per core unless KOLVEX3_TEST_JOBS says how many.
test_jobs=${KOLVEX3_TEST_JOBS:-$(nproc)}

if [ "$mode" = tsan ]; then
  dir=$(bash scripts/build.sh tsan kolvex3_threaded_tests | tail -n 1)
  # ThreadSanitizer needs its fixed memory layout, which a randomised address space may overlap
  # (kernels with more random mmap bits): the tests run without address randomisation where the
  # kernel lets the process ask for that.
  no_randomisation=()
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    no_randomisation=(setarch "$(uname -m)" -R)
  fi
  exec "${no_randomisation[@]}" ctest --test-dir "$dir" --output-on-failure -j"$test_jobs" -L threaded
fi

dir=$(bash scripts/build.sh "$mode" | tail -n 1)

python_env=(KOLVEX3_MODULE_DIR="$PWD/$dir/python")
if [ "$mode" = sanitize ]; then
  # The interpreter itself is not instrumented: preload the sanitizer runtimes for the module.
  python_env+=(LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)"
               ASAN_OPTIONS=detect_leaks=0)
fi

# The Python tests spend most of their time waiting on the peers they start, so they run beside
# the C++ tests; their report follows CTest's.
python_log=$(mktemp)
python_pid=""
stop_python_tests() {
  if [ -n "$python_pid" ]; then kill "$python_pid" 2>/dev/null || true; fi
  rm -f "$python_log"
}
trap stop_python_tests EXIT
env "${python_env[@]}" TZ=CST-8 /usr/bin/python3 -m pytest -q tests/python >"$python_log" 2>&1 &
python_pid=$!

status=0
ctest --test-dir "$dir" --output-on-failure -j"$test_jobs" || status=1
wait "$python_pid" || status=1
python_pid=""
cat "$python_log"
exit $status
