#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pixaro on the bundled demo catalogue.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release pixaro pixaro-check demo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Pixaro needs a graphical display (no DISPLAY is set); the demo is ready in build/demo/." >&2
  exit 1
fi
exec build/demo/pixaro
