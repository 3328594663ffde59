#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]    default: 60 s each, every target
#
# Targets: songlist_fuzzer (song list records, code page 932 text, trimming)
# and chart_fuzzer (the charts and list descriptions songrack-mklist reads).
# Each starts from its committed corpus in fuzz/corpus/<name>/, which it only
# reads: new inputs go to a working corpus in the build folder. A fault stops
# the run with a crash-* or leak-* file in <build>/fuzz/artifacts/<name>/ and
# the exit status 1; reproduce it with  <build>/fuzz/<target> <that file>.
#
# Not part of scripts/test.sh: it needs clang and takes minutes.
# Environment:
#   SONGRACK_FUZZ_BUILD_DIR   build folder (default build-fuzz/)
#   SONGRACK_JOBS             parallel compile jobs (default 2)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SONGRACK_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ ]] || { sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(songlist_fuzzer chart_fuzzer)

"$root/scripts/install-deps.sh" fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSONGRACK_FUZZ=ON \
  -DSONGRACK_TESTS=OFF -DSONGRACK_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -- -j"${SONGRACK_JOBS:-2}"

# Longest input per target: a few records of a list, a long chart.
max_len() {
  case $1 in
    songlist_fuzzer) echo 2190 ;;
    *) echo 16384 ;;
  esac
}

# Words of the format help the chart target past the header names.
dictionary() {
  case $1 in
    chart_fuzzer) echo "-dict=$root/fuzz/chart.dict" ;;
  esac
}

status=0
for target in "${targets[@]}"; do
  seeds=$root/fuzz/corpus/${target%_fuzzer}
  work=$build/fuzz/corpus/$target
  artifacts=$build/fuzz/artifacts/$target
  mkdir -p "$work" "$artifacts"
  echo "fuzz: $target for ${seconds}s" >&2
  # UBSan reports end the run as a crash, like ASan's.
  if UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$build/fuzz/$target" "$work" "$seeds" -max_total_time="$seconds" -max_len="$(max_len "$target")" $(dictionary "$target") \
       -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
       >"$build/fuzz/$target.log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|new_units_added)|cov:' "$build/fuzz/$target.log" | tail -n 3 >&2
    echo "fuzz: $target: no fault" >&2
  else
    status=1
    grep -E 'ERROR|runtime error|fuzzer:|Test unit written' "$build/fuzz/$target.log" | head -n 20 >&2
    echo "fuzz: $target FOUND A FAULT: see $build/fuzz/$target.log and $artifacts/" >&2
  fi
done
exit "$status"
