#!/bin/sh
# Whole-process benchmark: a 50-stage chain of BSIM4 (level 14) CMOS inverters driven by
# a pulse, run by this program and by ngspice (Debian package "ngspice") on the same
# netlist: the 45 nm-style NMOS and PMOS of tests/data/app/reference/bsim4_inverter_dc.cir
# (ngspice runs its BSIM4 VERSION=4.5), 2 fF on every stage, 2 ns of transient.
# Prints the median wall time of each over RUNS runs and their ratio (ours / ngspice).
#   usage: bench/bsim4_inverter_chain_50.sh [program] [runs]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
netlist=$work/chain50.cir
. "$here/whole_process.sh"
{
  echo "50-stage chain of BSIM4 CMOS inverters"
  echo "VSUP VDD 0 DC 1.0"
  echo "VIN 1 0 PULSE(0 1 50P 20P 20P 200P 500P)"
  i=1
  while [ $i -le 50 ]; do
    next=$((i + 1))
    echo "M${i}P $next $i VDD VDD PCH L=45N W=2U AD=0.2P AS=0.2P PD=2.4U PS=2.4U"
    echo "M${i}N $next $i 0 0 NCH L=45N W=1U AD=0.1P AS=0.1P PD=1.2U PS=1.2U"
    echo "C${i} $next 0 2F"
    i=$((i + 1))
  done
  model_statements "$here/../tests/data/app/reference/bsim4_inverter_dc.cir"
  echo ".TRAN 5P 2N 0 1P"
  echo ".PRINT TRAN V(2) V(51)"
  echo ".END"
} > "$netlist"

PEAK=no transient_against_ngspice "$program" "$runs" "$work" "$netlist"
