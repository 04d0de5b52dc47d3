#!/bin/sh
# Whole-process benchmark: the cases of a run in worker processes against the same cases
# one after another. Three runs whose cases cost very differently:
#   bjt      Monte Carlo transient of a one-transistor amplifier, CASES cases of 10,000
#            printed and stored points each: a case costs little beside its output, so the
#            run's own process (which replays and prints every case) bounds the speed-up
#   amp      Monte Carlo AC sweep of ten self-biased CMOS inverters (20 MOSFETs)
#   compile  a .STEP PARAM over CASES values of a define of a four-stage filter: every case
#            compiles the circuit again
# For each: the median wall and CPU time (user + system of every process) over RUNS
# program runs with QUASIVOLT_THREADS=1 and with WORKERS workers (unset: the program's own
# choice from the processors it may use and the first case), taken in turn so that a busy
# machine slows both alike, the CPU time of the parallel run's own process (perf's
# task-clock without the workers, where perf is installed) and the wall speed-up. Run it as
#   taskset -c 0-3 bench/parallel_cases.sh
# to measure on four processors.
#   usage: [WORKERS=n] [ONLY=bjt|amp|compile] bench/parallel_cases.sh [program] [runs] [cases]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-5}
cases=${3:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
workers=${WORKERS:-default}

. "$here/whole_process.sh"

bjt() {
  echo "Common-emitter amplifier"
  echo "VSUP VCC 0 DC 12"
  echo "VIN IN 0 SIN(0 10M 1K)"
  echo "C1 IN B CC 10U"
  echo "R1 VCC B RM 100K"
  echo "R2 B 0 RM 22K"
  echo "RC VCC C RM 4.7K"
  echo "RE E 0 RM 1K"
  echo "CE E 0 CC 100U"
  echo "Q1 C B E QN"
  echo ".MODEL QN NPN(IS=1E-15 BF=150 DEV=10% VAF=80 CJE=2P CJC=1P TF=0.3N)"
  echo ".MODEL RM RES(R=1 DEV=1%)"
  echo ".MODEL CC CAP(C=1 DEV=5%)"
  echo ".OPTIONS NUMDGT=6"
  echo ".TRAN 0.5U 5M 0 0.5U"
  echo ".PRINT TRAN V(C)"
  echo ".MC $cases GAUSS SEED=1"
  echo ".END"
}

amp() {
  echo "Ten self-biased CMOS inverter stages"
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
  echo ".MC $cases GAUSS SEED=1"
  echo ".END"
}

compile() {
  echo "Four-stage Sallen-Key low-pass filter"
  echo "VIN IN 0 DC 0 AC 1"
  prev=IN
  i=1
  while [ $i -le 4 ]; do
    echo "RA$i $prev M$i {RV}"
    echo "RB$i M$i P$i {RV}"
    echo "CA$i M$i O$i 10N"
    echo "CB$i P$i 0 5N"
    echo "E$i O$i 0 P$i 0 1"
    prev=O$i
    i=$((i + 1))
  done
  echo ".PARAM RV=10K"
  echo ".AC DEC 25 10 10K"
  echo ".PRINT AC VDB(O4)"
  echo ".STEP PARAM RV LIST$(awk -v n="$cases" 'BEGIN { for (i = 0; i < n; i++) printf " %dK", 9 + (i % 3) }')"
  echo ".END"
}

# The run's own process's CPU time (without its workers'), where perf is at hand: it
# replays every case the workers ran, so it bounds the speed-up.
own_cpu() {
  if command -v perf > /dev/null 2>&1; then
    perf stat --no-inherit -x, -e task-clock -o "$work/own.stat" "$@"
    awk -F, '/task-clock/ { printf "%.3f\n", $1 / 1000 }' "$work/own.stat" >> "$work/p.own"
  else
    "$@"
  fi
}
serial() { QUASIVOLT_THREADS=1 "$program" "$netlist" "$switch"; }
parallel() {
  if [ "$workers" = default ]; then own_cpu env -u QUASIVOLT_THREADS "$program" "$netlist" "$switch"
  else own_cpu env QUASIVOLT_THREADS="$workers" "$program" "$netlist" "$switch"; fi
}

for circuit in bjt amp compile; do
  [ -z "${ONLY:-}" ] || [ "$ONLY" = "$circuit" ] || continue
  netlist=$work/$circuit.cir
  "$circuit" > "$netlist"
  switch=/A
  [ "$circuit" = bjt ] && switch=/T
  for f in s.wall s.cpu p.wall p.cpu p.own; do : > "$work/$f"; done
  n=0
  while [ $n -lt "$runs" ]; do
    timed serial "$work/s.wall" "$work/s.cpu"
    timed parallel "$work/p.wall" "$work/p.cpu"
    n=$((n + 1))
  done
  sw=$(median "$work/s.wall")
  pw=$(median "$work/p.wall")
  echo "$circuit, $cases cases: serial wall $sw s CPU $(median "$work/s.cpu") s;" \
    "$workers workers wall $pw s CPU $(median "$work/p.cpu") s" \
    "(run's own process $( [ -s "$work/p.own" ] && median "$work/p.own" || echo "?") s);" \
    "speed-up $(echo "$sw / $pw" | bc -l | cut -c1-5)"
done
