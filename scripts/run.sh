#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
dir=$(bash scripts/build.sh default | tail -n 1)
PYTHONPATH="$PWD/$dir/python" /usr/bin/python3 -c \
  'import kolvex3, sys; print("kolvex3 loaded from", kolvex3.__file__, "with numpy", "numpy" in sys.modules)'
