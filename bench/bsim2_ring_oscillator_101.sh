#!/bin/sh
# Whole-process benchmark: a 101-stage CMOS ring oscillator of BSIM2 (level 5) MOSFETs
# with charges and overlap capacitances, 20 ns of transient, run by this program and by
# ngspice (Debian package "ngspice", its level 5) on the same netlist. The models are those
# of tests/data/app/reference/bsim2_ring_tran.cir; ngspice's copy gives each model TEMP=27.15
# (its BSIM2 thermal voltage, as tests/data/app/reference/bsim2_make_reference.sh explains).
# Prints the median wall time of each over RUNS runs and their ratio (ours / ngspice).
#   usage: bench/bsim2_ring_oscillator_101.sh [program] [runs]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
netlist=$work/ring101.cir
. "$here/whole_process.sh"
models=$(sed -n '/^\.MODEL N2/,/^\.OPTIONS/p' "$here/../tests/data/app/reference/bsim2_ring_tran.cir" |
  sed '$d' | sed 's/^\.MODEL N2 /.MODEL NM /; s/^\.MODEL P2 /.MODEL PM /')
write_ring "101-stage CMOS ring oscillator, BSIM2 MOSFETs" 5 "$models" ".TRAN 0.1N 20N 0 0.01N" "$netlist"
# A current pulse into node 1 starts the ring at 1.5 ns in both programs: from its
# balanced point alone the start (and so the work of the run) would follow round-off.
sed -i 's/^VSUP .*/&\nIKICK 0 1 PULSE(0 200U 1.5N 0.1N 0.1N 0.1N 100N)/' "$netlist"
sed 's/(LEVEL=5 /(LEVEL=5 TEMP=27.15 /' "$netlist" > "$work/ring101_ngspice.cir"
# NETLIST_ONLY=folder: the netlists go there and nothing runs (bench/ring_period_accuracy.sh).
if [ -n "${NETLIST_ONLY:-}" ]; then cp "$work"/*.cir "$NETLIST_ONLY"/; exit 0; fi
ours() { "$program" "$netlist" /T; }
theirs() { ngspice_batch "$work/ring101_ngspice.cir"; }
compare_medians "$runs" "$work"
