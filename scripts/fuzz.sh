#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (seconds per target: $1, default 60).
# Each run first replays the saved inputs of fuzz/corpus/<target>/, then fuzzes from them. The
# targets run side by side, one per core (each libFuzzer run uses one). A crash input is saved
# under fuzz/corpus/<target>/ so that it becomes a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
bash scripts/install-deps.sh
dir=$(bash scripts/build.sh fuzz | tail -n 1)

# Runs one target; its output goes to its log, which is shown only when it fails.
fuzz_one() {
  local target=$1 name work status=0
  name=$(basename "$target"); name=${name#fuzz_}
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    echo "fuzz target $name failed:"; tail -n 40 "$work.log"
    mkdir -p "fuzz/corpus/$name"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "fuzz/corpus/$name/" 2>/dev/null || true
    status=1
  else
    echo "fuzzed $name for ${seconds}s: $(grep -o 'Done [0-9]* runs' "$work.log" || echo 'done')"
  fi
  rm -rf "$work" "$work.log"
  return $status
}

parallel=$(nproc)
status=0
running=0
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  if (( running >= parallel )); then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
while (( running > 0 )); do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
