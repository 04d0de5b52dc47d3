#!/bin/sh
# Whole-process benchmark: a 101-stage level-1 CMOS ring oscillator, 20 ns of transient,
# run by this program and by ngspice (Debian package "ngspice") on the same netlist.
# Prints the median wall time of each over RUNS runs and their ratio (ours / ngspice).
#   usage: bench/ring_oscillator_101.sh [program] [runs]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
netlist=$work/ring101.cir
{
  echo "101-stage CMOS ring oscillator, level-1 MOSFETs"
  echo "VSUP VDD 0 PULSE(0 3 0 1N 1N 1 2)"
  i=1
  while [ $i -le 101 ]; do
    next=$((i % 101 + 1))
    echo "M${i}P $next $i VDD VDD PM L=1U W=4U"
    echo "M${i}N $next $i 0 0 NM L=1U W=2U"
    i=$((i + 1))
  done
  echo ".MODEL NM NMOS(LEVEL=1 VTO=0.7 KP=110U GAMMA=0.4 PHI=0.7 LAMBDA=0.04 TOX=20N CGSO=0.3N CGDO=0.3N IS=1e-16)"
  echo ".MODEL PM PMOS(LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.7 LAMBDA=0.05 TOX=20N CGSO=0.3N CGDO=0.3N IS=1e-16)"
  echo ".TRAN 0.1N 20N 0 0.01N"
  echo ".PRINT TRAN V(1) V(51)"
  echo ".END"
} > "$netlist"

. "$here/whole_process.sh"
ours() { "$program" "$netlist" /T; }
theirs() { ngspice -b "$netlist"; }
compare_medians "$runs" "$work"
