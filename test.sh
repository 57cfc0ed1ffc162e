#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. Tests that
# need a display start their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps
scripts/build
ctest --test-dir build --output-on-failure -j "$(nproc)"
