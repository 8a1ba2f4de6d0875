#!/usr/bin/env bash
# Configures and builds one configuration of the project.
#   scripts/build.sh [default|sanitize|tsan|fuzz]   (build folders: build, build-asan, build-tsan, build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-default}"
common=(-G Ninja -DPython3_EXECUTABLE=/usr/bin/python3)
case "$mode" in
  default)  dir=build;      flags=() ;;
  sanitize) dir=build-asan; flags=(-DKOLVEX3_SANITIZE=ON -DKOLVEX3_BENCH=OFF) ;;
  tsan)     dir=build-tsan; flags=(-DKOLVEX3_TSAN=ON -DKOLVEX3_BENCH=OFF -DKOLVEX3_PYTHON=OFF) ;;
  fuzz)     dir=build-fuzz; flags=(-DKOLVEX3_FUZZ=ON -DKOLVEX3_SANITIZE=ON -DKOLVEX3_BENCH=OFF
                                   -DKOLVEX3_PYTHON=OFF -DKOLVEX3_TESTS=OFF
                                   -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown build mode: $mode" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" "${common[@]}" "${flags[@]}" >/dev/null
# The build log goes to standard error: callers read the folder name from standard output.
cmake --build "$dir" -- -j"${KOLVEX3_JOBS:-$(nproc)}" >&2
echo "$dir"
