#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. Tests that
# need a display start their own Xvfb.
#
#   ./test.sh                      the suite, in build/
#   ./test.sh --sanitize address   under AddressSanitizer and UBSan, in build-address/
#   ./test.sh --sanitize thread    under ThreadSanitizer, in build-thread/
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps
if [ $# -eq 0 ]; then
    scripts/build
    # Fresh heap memory holds garbage, not the zeros a new page gives: a
    # read of samples never written fails every run instead of now and then.
    MALLOC_PERTURB_=165 ctest --test-dir build --output-on-failure -j "$(nproc)"
    exit
fi

if [ $# -ne 2 ] || [ "$1" != --sanitize ] || { [ "$2" != address ] && [ "$2" != thread ]; }; then
    echo "usage: ./test.sh [--sanitize address|thread]" >&2
    exit 2
fi
build="build-$2"
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE="$2" >/dev/null
cmake --build "$build"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside JUCE's bundled libraries only, each with its reason in the file.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
# Races inside JUCE only, each with its reason in the file.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"
# Sanitized runs are several times slower; one test at a time keeps timings sane.
ctest --test-dir "$build" --output-on-failure --timeout 1800
