#!/usr/bin/env bash
# Builds the fuzz targets of the decoders with clang (build-fuzz, -DHARBORVALE_FUZZ=ON) and runs
# each from its seed corpus (tests/fuzz/corpus/<target>) for a number of executions, with the
# limits every input must keep: a second at most, no allocation over 100 MB.
#
#     tools/fuzz.sh [executions per target, default 10000000] [target ...]
#
# HARBORVALE_FUZZ_WORKERS (default 2) processes share each target's executions. What a run adds
# to the corpus stays in build-fuzz/corpus/<target>; inputs that fail are written to
# build-fuzz/findings/ and the run stops there. The executions each target made are printed last.
set -euo pipefail
cd "$(dirname "$0")/.."
HARBORVALE_FUZZ=1 bash tools/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARBORVALE_FUZZ=ON >/dev/null
cmake --build build-fuzz
runs=${1:-10000000}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(signal_frames signal_events records rest_envelope upload_reply update_reply)
workers=${HARBORVALE_FUZZ_WORKERS:-2}
# AddressSanitizer's own bookkeeping (a stack for every allocation, a quarantine of freed memory)
# otherwise grows past libFuzzer's 2 GB memory bound over millions of executions.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=10:quarantine_size_mb=64}
root=$PWD
mkdir -p build-fuzz/findings
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/logs/$t"
  echo "fuzzing $t: $runs executions in $workers processes"
  (cd "build-fuzz/logs/$t" && "$root/build-fuzz/tests/fuzz/fuzz_$t" -jobs="$workers" -workers="$workers" \
    -runs=$(((runs + workers - 1) / workers)) -timeout=1 -malloc_limit_mb=100 \
    -artifact_prefix="$root/build-fuzz/findings/$t-" \
    "$root/build-fuzz/corpus/$t" "$root/tests/fuzz/corpus/$t" >/dev/null 2>&1) || true
  # A run that crashed writes no "Done" line.
  done_runs=$({ grep -ho '^Done [0-9]* runs' "build-fuzz/logs/$t"/fuzz-*.log || true; } | awk '{n += $2} END {print n + 0}')
  echo "$t: $done_runs executions"
  if ! compgen -G "build-fuzz/logs/$t/fuzz-*.log" >/dev/null; then
    echo "$t: the fuzzer did not run" >&2
    exit 1
  fi
  if grep -lqs 'ERROR\|SUMMARY' "build-fuzz/logs/$t"/fuzz-*.log; then
    echo "$t: a fault was found; see build-fuzz/logs/$t and build-fuzz/findings" >&2
    exit 1
  fi
done
