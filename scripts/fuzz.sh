#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (seconds per target: $1, default 60).
# A crash input is saved under fuzz/corpus/<target>/ so that it becomes a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
bash scripts/install-deps.sh
dir=$(bash scripts/build.sh fuzz | tail -n 1)

status=0
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    echo "fuzz target $name failed:"; tail -n 40 "$work.log"
    mkdir -p "fuzz/corpus/$name"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "fuzz/corpus/$name/" 2>/dev/null || true
    status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
