#!/usr/bin/env bash
# Runs the whole suite as a busy CI machine would see it, to show that no
# test leans on timing:
#   scripts/stress-test.sh load [RUNS]       every core kept busy by other processes
#   scripts/stress-test.sh two-cores [RUNS]  the suite on two cores, both kept busy too
# Builds first with the machine to itself, then runs scripts/test.sh RUNS
# times (3 unless given) beside one spinning process per core it may use,
# and stops at the first run that fails. RUVO_STRESS_CORES names the two
# cores (0,1 unless set). Each run's output goes to build/stress/.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"
runs="${2:-3}"
case "$mode" in
  load | two-cores) ;;
  *)
    echo "usage: $0 load|two-cores [RUNS]" >&2
    exit 2
    ;;
esac

scripts/test.sh --build-only

spinners=()
stop_spinners() {
  if [ "${#spinners[@]}" -gt 0 ]; then kill "${spinners[@]}" 2>/dev/null || true; fi
}
trap stop_spinners EXIT
# At the suite's own priority: a niced load would step aside for it.
spin() {
  "$@" sh -c 'while :; do :; done' &
  spinners+=("$!")
}
if [ "$mode" = load ]; then
  for _ in $(seq "$(nproc)"); do spin env; done
  pinned=()
else
  cores="${RUVO_STRESS_CORES:-0,1}"
  for core in ${cores//,/ }; do spin taskset -c "$core"; done
  pinned=(taskset -c "$cores")
fi

mkdir -p build/stress
for run in $(seq "$runs"); do
  log="build/stress/$mode-$run.log"
  start=$(date +%s)
  if "${pinned[@]}" scripts/test.sh >"$log" 2>&1; then
    echo "$mode run $run of $runs: passed in $(($(date +%s) - start)) s"
  else
    echo "$mode run $run of $runs: FAILED after $(($(date +%s) - start)) s; see $log"
    grep -E '\(Failed\)|\(Timeout\)|FAILED  \]|\*\*\*Failed' "$log" | sort -u || true
    exit 1
  fi
done
