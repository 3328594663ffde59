#!/usr/bin/env bash
# Installs what is missing, builds Songrack with its tests in build/ and runs
# every test through ctest inside a private headless desktop (Xvfb, openbox,
# PulseAudio with a null sink, a D-Bus session bus; scripts/desktop-session.sh):
#
#   scripts/test.sh [CTEST_ARGS...]      e.g. scripts/test.sh -L e2e
#
# The exit status is ctest's, and ctest's summary is the last line printed.
# Environment:
#   SONGRACK_SANITIZE=1   also build build-sanitize/ with AddressSanitizer and
#                         UndefinedBehaviorSanitizer and run the unit and
#                         widget tests there first
#   SONGRACK_BUILD_DIR    build directory (default build/)
#   SONGRACK_JOBS         parallel compile jobs (default 2)
#   SONGRACK_TEST_JOBS    parallel ctest jobs (default 1)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SONGRACK_BUILD_DIR:-$root/build}
jobs=${SONGRACK_JOBS:-2}

"$root/scripts/install-deps.sh" test

configure_and_build() { # build-dir targets cmake-options...
  local dir=$1 targets=$2; shift 2
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  # shellcheck disable=SC2086 # the targets are words
  cmake --build "$dir" ${targets:+--target $targets} -- -j"$jobs"
}

# One test at a time: the end-to-end tests share one display, one pointer and
# one sound server, and ctest cannot tell them apart from the others unless
# they carry a RESOURCE_LOCK. A test that hangs is ended long before the CI's
# own limit.
ctest_options=(--output-on-failure --no-label-summary --timeout 300 -j"${SONGRACK_TEST_JOBS:-1}")

status=0
if [[ ${SONGRACK_SANITIZE:-0} == 1 ]]; then
  sanitize_build=${build}-sanitize
  # Only the test programs that run here: the end-to-end ones need the desktop.
  configure_and_build "$sanitize_build" "unit_tests widget_tests" \
    -DSONGRACK_SANITIZE=ON -DSONGRACK_TESTS=ON -DSONGRACK_BENCH=OFF
  echo "test: unit and widget tests with AddressSanitizer and UndefinedBehaviorSanitizer" >&2
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir "$sanitize_build" "${ctest_options[@]}" -L 'unit|widget' || status=$?
fi

configure_and_build "$build" "" -DSONGRACK_TESTS=ON -DSONGRACK_BENCH=ON

# The desktop's server logs stay beside ctest's own for a look after a failure.
export SONGRACK_DESKTOP_LOGS=$build/Testing/desktop-logs
rm -rf "$SONGRACK_DESKTOP_LOGS"
mkdir -p "$SONGRACK_DESKTOP_LOGS"
"$root/scripts/desktop-session.sh" ctest --test-dir "$build" "${ctest_options[@]}" "$@" || status=$?
exit "$status"
