#!/usr/bin/env bash
# Configures and builds one configuration of the project, or only the given targets of it.
#   scripts/build.sh [default|sanitize|tsan|fuzz] [TARGET...]
#   (build folders: build, build-asan, build-tsan, build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-default}"
targets=("${@:2}")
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

# Parallel jobs: one per core, but no more than memory holds. An instrumented compile of the
# Python bindings needs about 1 GiB, so 1.5 GiB per job leaves room for the links; a container's
# memory limit counts when it is lower than what the machine reports.
memory_jobs() {
  local available_kib limit_bytes
  available_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
  limit_bytes=$(cat /sys/fs/cgroup/memory.max 2>/dev/null || echo max)
  if [[ "$limit_bytes" =~ ^[0-9]+$ ]] && (( limit_bytes / 1024 < available_kib )); then
    available_kib=$(( limit_bytes / 1024 ))
  fi
  echo $(( available_kib / (1536 * 1024) > 1 ? available_kib / (1536 * 1024) : 1 ))
}
cores=$(nproc)
memory_limit=$(memory_jobs)
jobs=${KOLVEX3_JOBS:-$(( cores < memory_limit ? cores : memory_limit ))}

cmake -S . -B "$dir" "${common[@]}" "${flags[@]}" >/dev/null
# The build log goes to standard error: callers read the folder name from standard output.
cmake --build "$dir" ${targets[@]+--target "${targets[@]}"} -- -j"$jobs" >&2
echo "$dir"
