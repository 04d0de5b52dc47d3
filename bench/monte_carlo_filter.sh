#!/bin/sh
# Whole-process benchmark: Monte Carlo runs of an active filter's AC sweep. The filter is
# four Sallen-Key low-pass stages (ideal amplifiers as voltage-controlled sources), 20
# parts, its resistors and capacitors toleranced through their models (LOT and DEV); 101
# frequencies. Prints the median wall time over RUNS program runs of
#   one run      (no .MC)
#   N runs       (.MC N: the tolerances are drawn into the models, nothing is compiled again)
#   N compiles   (.STEP PARAM over N values of a define the parts use: every case compiles
#                 the circuit again before its run)
# and the time per case of the last two with the one-run time taken off (the program's
# start-up and the first compile).
#   usage: bench/monte_carlo_filter.sh [program] [runs] [cases]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-5}
cases=${3:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"

circuit() {  # the statements after the parts
  echo "Four-stage Sallen-Key low-pass filter, 20 parts"
  echo "VIN IN 0 DC 0 AC 1"
  prev=IN
  i=1
  while [ $i -le 4 ]; do
    echo "RA$i $prev M$i RM {RV}"
    echo "RB$i M$i P$i RM {RV}"
    echo "CA$i M$i O$i CM 10N"
    echo "CB$i P$i 0 CM 10N"
    echo "E$i O$i 0 P$i 0 1"
    prev=O$i
    i=$((i + 1))
  done
  echo ".PARAM RV=10K"
  echo ".MODEL RM RES(R=1 LOT=5% DEV=1%)"
  echo ".MODEL CM CAP(C=1 DEV=5%)"
  echo ".OPTIONS NUMDGT=6"
  echo ".AC DEC 25 10 10K"
  echo ".PRINT AC VDB(O4)"
  echo "$1"
  echo ".END"
}
circuit "" > "$work/one.cir"
circuit ".MC $cases GAUSS SEED=1" > "$work/mc.cir"
values=$(awk -v n="$cases" 'BEGIN { for (i = 0; i < n; i++) printf " %dK", 9 + (i % 3) }')
circuit ".STEP PARAM RV LIST$values" > "$work/step.cir"

median() {  # file, switch: median wall seconds over the runs
  i=0
  while [ $i -lt "$runs" ]; do
    start=$(date +%s.%N)
    "$program" "$1" /A > /dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
    i=$((i + 1))
  done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
one=$(median "$work/one.cir")
mc=$(median "$work/mc.cir")
step=$(median "$work/step.cir")
echo "one run:            $one s"
echo "$cases Monte Carlo runs: $mc s  ($(echo "($mc - $one) / ($cases - 1) * 1000" | bc -l | cut -c1-6) ms per case)"
echo "$cases compiled cases:  $step s  ($(echo "($step - $one) / ($cases - 1) * 1000" | bc -l | cut -c1-6) ms per case)"
