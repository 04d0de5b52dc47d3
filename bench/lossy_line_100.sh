#!/bin/sh
# Whole-process benchmark: a lossy line of 100 RLC sections (each Z0 50 ohm, TD 0.5 ns,
# R LEN 0.5 ohm) driven by a pulse, with the time step held at 0.05 ns, for 2500, 5000
# and 10000 steps, without and with TRYTOCOMPACT. Prints the wall time of each run, so
# the growth of the time with the number of steps can be read off: the RLC convolution is
# carried from point to point, so the time grows with the steps (it grew with their square
# when every step summed over the whole accepted history, and ngspice's LTRA still does);
# compaction drops the history points where every port waveform is straight. The same line as ngspice's LTRA model is timed beside it (whole process; both
# programs choose their own time points below the 0.05 ns bound).
#   usage: bench/lossy_line_100.sh [program] [step counts ...]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
shift 2>/dev/null || true
counts=${*:-"2500 5000 10000"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/whole_process.sh"

netlist() {  # steps, options
  stop=$(echo "$1 * 0.05" | bc -l)
  echo "100-section lossy line"
  echo "V1 IN 0 PULSE(0 1 0 1N 1N 20N 60N)"
  echo "R1 IN N0 50"
  i=1
  while [ $i -le 100 ]; do
    echo "T$i N$((i - 1)) 0 N$i 0 SECTION"
    i=$((i + 1))
  done
  echo "R2 N100 0 150"
  echo ".MODEL SECTION TRN(R=0.5 L=25N C=10P LEN=1)"
  echo ".OPTIONS $2"
  echo ".TRAN ${stop}N ${stop}N 0 0.05N"
  echo ".PRINT TRAN V(N100)"
  echo ".END"
}

ngspice_netlist() {  # steps
  stop=$(echo "$1 * 0.05" | bc -l)
  echo "100-section lossy line"
  echo "V1 IN 0 PULSE(0 1 0 1N 1N 20N 60N)"
  echo "R1 IN N0 50"
  i=1
  while [ $i -le 100 ]; do
    echo "O$i N$((i - 1)) 0 N$i 0 SECTION"
    i=$((i + 1))
  done
  echo "R2 N100 0 150"
  echo ".MODEL SECTION LTRA(R=0.5 L=25N C=10P LEN=1)"
  echo ".OPTIONS RELTOL=1E-3"
  echo ".TRAN 0.05N ${stop}N 0 0.05N"
  echo ".PRINT TRAN V(N100)"
  echo ".END"
}

if command -v ngspice > /dev/null; then
  for steps in $counts; do
    ngspice_netlist "$steps" > "$work/line.sp"
    echo "$steps steps, ngspice LTRA: $(seconds ngspice -b "$work/line.sp") s"
  done
fi

for options in "RELTOL=1E-3" "RELTOL=1E-3 TRYTOCOMPACT"; do
  for steps in $counts; do
    netlist "$steps" "$options" > "$work/line.cir"
    echo "$steps steps, $options: $(seconds "$program" "$work/line.cir" /T) s"
  done
done
