#!/bin/sh
# Whole-process benchmark: one lossy RC line (R LEN 1k, C LEN 10 pF, LEN^2 R C = 10 ns)
# charged through 100 ohm by 1 ns edges every 0.5 us, for 10 us and 100 us at steps of at
# most 1 ns (10,000 and 100,000 points). The line's convolution is carried from point to
# point, so the time grows with the steps; ngspice's LTRA line, which sums over the whole
# history at every step, is timed beside it (median wall and CPU seconds of RUNS runs
# each; ngspice takes minutes for 100 us, so RUNS=1 is the usual count there).
#   usage: bench/lossy_rc_line.sh [program] [microseconds ...]     (RUNS=3 by default)
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
shift 2>/dev/null || true
spans=${*:-"10 100"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/whole_process.sh"
export QUASIVOLT_HOME="$work/home"

netlist() {  # microseconds, line statement, model kind
  echo "Lossy RC line driven for $1 us"
  echo "V1 IN 0 PULSE(0 1 0 1N 1N 0.5U 1U)"
  echo "R1 IN A 100"
  echo "$2 A 0 B 0 RCMOD"
  echo "R2 B 0 1MEG"
  echo ".MODEL RCMOD $3(R=1K C=10P LEN=1)"
  echo ".TRAN 10N ${1}U 0 1N"
  echo ".PRINT TRAN V(A) V(B)"
  echo ".END"
}

for span in $spans; do
  netlist "$span" T1 TRN > "$work/line$span.cir"
  netlist "$span" O1 LTRA > "$work/line$span.sp"
  echo "$span us:"
  transient_against_ngspice "$program" "${RUNS:-3}" "$work" "$work/line$span.cir" "$work/line$span.sp"
done
