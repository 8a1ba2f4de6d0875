#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the C++ tests through CTest
# and the Python tests through pytest against the built module. Non-zero on any failure.
#   scripts/test.sh [default|sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-default}"
bash scripts/install-deps.sh
dir=$(bash scripts/build.sh "$mode" | tail -n 1)

status=0
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" || status=1

python_env=(KOLVEX3_MODULE_DIR="$PWD/$dir/python")
if [ "$mode" = sanitize ]; then
  # The interpreter itself is not instrumented: preload the sanitizer runtimes for the module.
  python_env+=(LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)"
               ASAN_OPTIONS=detect_leaks=0)
fi
env "${python_env[@]}" TZ=CST-8 /usr/bin/python3 -m pytest -q tests/python || status=1
exit $status
