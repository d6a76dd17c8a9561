#!/usr/bin/env bash
# Runs the exports fuzzer (build/fuzz/exportsFuzzer, built by the fuzz preset).
# Usage:
#   fuzz/runFuzzer.sh campaign SECONDS [WORKERS]
#       fuzzes for SECONDS with WORKERS processes (default 4), adding what it
#       finds to fuzz/corpus; a crash input lands in fuzz/regressions and the
#       exit status is non-zero.
#   fuzz/runFuzzer.sh smoke
#       a short fixed-seed run from an empty corpus, then a replay of every
#       input in fuzz/corpus and fuzz/regressions; fails on any finding.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
fuzzer=build/fuzz/exportsFuzzer
corpus=fuzz/corpus
regressions=fuzz/regressions
[[ -x $fuzzer ]] || { echo "fuzz: $fuzzer not built" >&2; exit 1; }
mkdir -p "$corpus" "$regressions"

# Short stack traces for every allocation and a small quarantine: the stand-in
# host allocates a lot, inputs are short,
# and a finding is reproduced from its input anyway.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=4:quarantine_size_mb=16:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
maxLength=512
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mode=${1:-}
case $mode in
    campaign)
        seconds=${2:?seconds}
        workers=${3:-4}
        before=$(ls "$regressions" | wc -l)
        status=0
        # Fork mode stops at the first crash and says so in its exit status;
        # new inputs are merged into the first corpus directory.
        "$fuzzer" -fork="$workers" -ignore_crashes=0 -max_total_time="$seconds" -max_len=$maxLength \
            -print_final_stats=1 -artifact_prefix="$regressions/" "$corpus" 2>&1 | tee "$scratch/log" || status=$?
        after=$(ls "$regressions" | wc -l)
        grep -E 'stat::number_of_executed_units|^#[0-9]+: cov' "$scratch/log" | tail -1 || true
        if (( status != 0 || after != before )); then
            echo "fuzz: FOUND something (exit status $status); the input is in $regressions/" >&2
            exit 1
        fi
        echo "fuzz: nothing found in $seconds s"
        ;;
    smoke)
        # Fixed seed, empty corpus: the same inputs on every run.
        "$fuzzer" -seed=1 -runs=15000 -max_len=$maxLength -artifact_prefix=build/fuzz/smoke- "$scratch" \
            >"$scratch/smoke.log" 2>&1 || {
            cat "$scratch/smoke.log" >&2
            echo "fuzz smoke: FOUND something; the input is in the log above" >&2
            exit 1
        }
        grep -E '^Done' "$scratch/smoke.log"
        # Every saved input once: the corpus and every crash input ever found.
        "$fuzzer" -runs=0 -artifact_prefix=build/fuzz/replay- "$corpus" "$regressions" >"$scratch/replay.log" 2>&1 || {
            cat "$scratch/replay.log" >&2
            echo "fuzz replay: an input of $corpus or $regressions fails" >&2
            exit 1
        }
        echo "fuzz replay: $(ls "$corpus" | wc -l) corpus and $(ls "$regressions" | wc -l) regression inputs pass"
        ;;
    *)
        echo "usage: $0 campaign SECONDS [WORKERS] | smoke" >&2
        exit 2
        ;;
esac
