#!/bin/sh
# Whole-process benchmark: Monte Carlo runs of a 20-transistor amplifier's AC sweep. The
# amplifier is ten CMOS inverters in a chain (level-1 MOSFETs), each biased at its own
# switching point by a 1 MEG feedback resistor and coupled to the next by 100 nF; VTO is
# drawn per device (DEV), KP per model (LOT), resistors and capacitors per device; 176
# frequencies from 10 Hz to 100 MHz. Prints the median wall and CPU time over RUNS program
# runs of one run (no .MC) and of CASES Monte Carlo runs, with the time per case (the
# one-run time taken off: start-up and the first compile), first with the cases one
# after another on one thread (QUASIVOLT_THREADS=1), then in WORKERS worker processes
# (default: the machine's processors), and the speed-up of the Monte Carlo run. Run it
# under `taskset -c 0-3` (WORKERS=4) to measure on four processors of a busy machine.
#   usage: [WORKERS=n] bench/monte_carlo_amplifier_20.sh [program] [runs] [cases]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-5}
cases=${3:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
workers=${WORKERS:-$(nproc)}

circuit() {  # the statements after the parts
  echo "Ten self-biased CMOS inverter stages, 20 MOSFETs"
  echo "VSUP VDD 0 DC 3"
  echo "VIN IN 0 DC 0 AC 1"
  echo "RS IN B0 RM 1K"
  i=1
  while [ $i -le 10 ]; do
    echo "M${i}P A$i B$i VDD VDD PM L=1U W=4U"
    echo "M${i}N A$i B$i 0 0 NM L=1U W=2U"
    echo "C$i $([ $i -eq 1 ] && echo B0 || echo A$((i - 1))) B$i CC 100N"
    echo "R$i A$i B$i RM 1MEG"
    i=$((i + 1))
  done
  echo "CL A10 0 CC 1P"
  echo ".MODEL NM NMOS(LEVEL=1 VTO=0.7 DEV=3% KP=110U LOT=5% GAMMA=0.4 PHI=0.7 LAMBDA=0.04 TOX=20N CGSO=0.3N CGDO=0.3N)"
  echo ".MODEL PM PMOS(LEVEL=1 VTO=-0.8 DEV=3% KP=40U LOT=5% GAMMA=0.5 PHI=0.7 LAMBDA=0.05 TOX=20N CGSO=0.3N CGDO=0.3N)"
  echo ".MODEL RM RES(R=1 DEV=1%)"
  echo ".MODEL CC CAP(C=1 DEV=5%)"
  echo ".OPTIONS NUMDGT=6"
  echo ".AC DEC 25 10 100MEG"
  echo ".PRINT AC VDB(A10)"
  echo "$1"
  echo ".END"
}
circuit "" > "$work/one.cir"
circuit ".MC $cases GAUSS SEED=1" > "$work/mc.cir"

. "$here/whole_process.sh"

# NETLIST_ONLY=folder: the netlists go there and nothing runs.
if [ -n "${NETLIST_ONLY:-}" ]; then cp "$work"/*.cir "$NETLIST_ONLY"/; exit 0; fi
# Wall and CPU medians of one program run on a netlist: sets wall_median and cpu_median.
measure() {
  : > "$work/t.wall"
  : > "$work/t.cpu"
  n=0
  while [ $n -lt "$runs" ]; do
    timed run_once "$work/t.wall" "$work/t.cpu"
    n=$((n + 1))
  done
  wall_median=$(median "$work/t.wall")
  cpu_median=$(median "$work/t.cpu")
}
netlist=$work/one.cir
run_once() { QUASIVOLT_THREADS=$threads "$program" "$netlist" /A; }
threads=1
measure
one_wall=$wall_median
one_cpu=$cpu_median
echo "one run:              wall $one_wall s, CPU $one_cpu s"
netlist=$work/mc.cir
measure
serial_wall=$wall_median
echo "$cases Monte Carlo runs, serial: wall $wall_median s, CPU $cpu_median s" \
  "($(echo "($wall_median - $one_wall) / ($cases - 1) * 1000" | bc -l | cut -c1-6) ms wall per case)"
threads=$workers
measure
echo "$cases Monte Carlo runs, $workers workers: wall $wall_median s, CPU $cpu_median s" \
  "($(echo "($wall_median - $one_wall) / ($cases - 1) * 1000" | bc -l | cut -c1-6) ms wall per case)"
echo "speed-up: $(echo "$serial_wall / $wall_median" | bc -l | cut -c1-5)" \
  "(cases only: $(echo "($serial_wall - $one_wall) / ($wall_median - $one_wall)" | bc -l | cut -c1-5))"
