#!/bin/sh
# Whole-process benchmark: a 101-stage CMOS ring oscillator run by this program and by
# ngspice (Debian package "ngspice") on the same netlist: level-1 MOSFETs and 20 ns of
# transient, or with MODELS=bsim3 BSIM3 (level 8) MOSFETs of the 0.18 um parameter sets
# of tests/data/app/semiconductors and 5 ns (ngspice's netlist names VERSION 3.2.4, its
# BSIM3 of that release, where this program's writes 3.2).
# Prints the median wall time of each over RUNS runs and their ratio (ours / ngspice).
#   usage: [MODELS=bsim3] bench/ring_oscillator_101.sh [program] [runs]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-7}
models=${MODELS:-level1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
netlist=$work/ring101.cir
. "$here/whole_process.sh"
# The .MODEL statement of a BSIM3 reference netlist.
bsim3_model() { model_statements "$here/../tests/data/app/semiconductors/$1.cir"; }
{
  if [ "$models" = bsim3 ]; then
    echo "101-stage CMOS ring oscillator, BSIM3 MOSFETs"
    echo "VSUP VDD 0 PULSE(0 1.8 0 100P 100P 1 2)"
  else
    echo "101-stage CMOS ring oscillator, level-1 MOSFETs"
    echo "VSUP VDD 0 PULSE(0 3 0 1N 1N 1 2)"
  fi
  i=1
  while [ $i -le 101 ]; do
    next=$((i % 101 + 1))
    if [ "$models" = bsim3 ]; then
      echo "M${i}P $next $i VDD VDD PCH L=0.18U W=2U AD=1P AS=1P PD=3U PS=3U"
      echo "M${i}N $next $i 0 0 NCH L=0.18U W=1U AD=0.5P AS=0.5P PD=2U PS=2U"
    else
      echo "M${i}P $next $i VDD VDD PM L=1U W=4U"
      echo "M${i}N $next $i 0 0 NM L=1U W=2U"
    fi
    i=$((i + 1))
  done
  if [ "$models" = bsim3 ]; then
    bsim3_model bsim3_nmos
    bsim3_model bsim3_pmos
    echo ".TRAN 10P 5N 0 1P"
  else
    echo ".MODEL NM NMOS(LEVEL=1 VTO=0.7 KP=110U GAMMA=0.4 PHI=0.7 LAMBDA=0.04 TOX=20N CGSO=0.3N CGDO=0.3N IS=1e-16)"
    echo ".MODEL PM PMOS(LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.7 LAMBDA=0.05 TOX=20N CGSO=0.3N CGDO=0.3N IS=1e-16)"
    echo ".TRAN 0.1N 20N 0 0.01N"
  fi
  echo ".PRINT TRAN V(1) V(51)"
  echo ".END"
} > "$netlist"
sed 's/ VERSION=3\.2 / VERSION=3.2.4 /' "$netlist" > "$work/ring101_ngspice.cir"

PEAK=no transient_against_ngspice "$program" "$runs" "$work" "$netlist" "$work/ring101_ngspice.cir"
