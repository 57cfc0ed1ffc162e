#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora II.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ]; then
    echo "Velmora II needs a graphical display, and DISPLAY is not set: run this from a desktop session." >&2
    exit 1
fi

scripts/install-deps
scripts/build
exec build/src/velmora "$@"
