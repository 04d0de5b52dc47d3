#!/bin/sh
# Whole-process benchmark: a 17-stage ring oscillator of BSIM4 (level 14) CMOS inverters,
# laid out as the BSIM4 developers' own ring benchmark (wide 0.18 um transistors of three
# fingers, 0.1 pF on one node, the ring started from alternating .IC values, 10 ns at a
# 0.1 ns print step) with the 45 nm-style parameter sets of
# tests/data/app/reference/bsim4_inverter_dc.cir, gate tunnelling (IGCMOD, IGBMOD) and a
# gate electrode resistance (RGATEMOD 1) switched on. Run by this program and by ngspice
# (Debian package "ngspice", its BSIM4 VERSION=4.5) on the same netlist; prints the median
# wall and CPU time of each over RUNS alternating runs, their ratio (ours / ngspice), and
# the peak memory of each.
#   usage: bench/bsim4_ring_17.sh [program] [runs]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
. "$here/whole_process.sh"
netlist=$work/ring17.cir
{
  echo "17-stage ring oscillator of BSIM4 CMOS inverters"
  echo "VDD VDD 0 DC 1.0"
  i=1
  while [ $i -le 17 ]; do
    in=$((i + 1))
    out=$((i % 17 + 2))
    echo "MP$i $out $in VDD VDD PCH L=0.18U W=10U NF=3 AD=5P AS=5P PD=6U PS=6U"
    echo "MN$i $out $in 0 0 NCH L=0.18U W=5U NF=3 AD=5P AS=5P PD=6U PS=6U"
    i=$((i + 1))
  done
  echo "C1 18 0 0.1P"
  i=2
  while [ $i -le 18 ]; do
    echo ".IC V($i)=$((i % 2))"
    i=$((i + 1))
  done
  model_statements "$here/../tests/data/app/reference/bsim4_inverter_dc.cir" |
    sed 's/RGATEMOD=0/RGATEMOD=1 IGCMOD=1 IGBMOD=1 RSHG=0.4/'
  echo ".TRAN 0.1N 10N"
  echo ".PRINT TRAN V(2)"
  echo ".END"
} > "$netlist"

transient_against_ngspice "$program" "$runs" "$work" "$netlist"
