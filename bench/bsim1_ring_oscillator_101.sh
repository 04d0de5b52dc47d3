#!/bin/sh
# Whole-process benchmark: a 101-stage CMOS ring oscillator of BSIM1 (level 4) MOSFETs
# with charges and junctions, 20 ns of transient, run by this program and by ngspice
# (Debian package "ngspice", its level 4) on the same netlist. The models are those of
# tests/data/app/reference/bsim1_ring_tran.cir. Prints the median wall time of each over
# RUNS runs and their ratio (ours / ngspice).
#   usage: bench/bsim1_ring_oscillator_101.sh [program] [runs]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
netlist=$work/ring101.cir
. "$here/whole_process.sh"
models=$(sed -n '/^\.MODEL NB/,/^\.OPTIONS/p' "$here/../tests/data/app/reference/bsim1_ring_tran.cir" |
  sed '$d' | sed 's/^\.MODEL NB /.MODEL NM /; s/^\.MODEL PB /.MODEL PM /')
write_ring "101-stage CMOS ring oscillator, BSIM1 MOSFETs" 5 "$models" ".TRAN 0.1N 20N 0 0.01N" "$netlist"
# NETLIST_ONLY=folder: the netlists go there and nothing runs (bench/ring_period_accuracy.sh).
if [ -n "${NETLIST_ONLY:-}" ]; then cp "$work"/*.cir "$NETLIST_ONLY"/; exit 0; fi
ours() { "$program" "$netlist" /T; }
theirs() { ngspice_batch "$netlist"; }
compare_medians "$runs" "$work"
