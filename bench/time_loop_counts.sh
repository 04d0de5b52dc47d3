#!/bin/sh
# Work counts of the transistor transients beside their benchmarks: the 101-stage level-1
# and BSIM3 rings (bench/ring_oscillator_101.sh) and the 50-stage BSIM4 chain
# (bench/bsim4_inverter_chain_50.sh), run once by this program (QUASIVOLT_RUN_COUNTS: time
# points accepted and rejected, Newton iterations, load passes, solves and factorisations
# of the time loop) and once by ngspice (".OPTIONS ACCT": its time points and iterations).
# Counts do not depend on the machine's load, as times do.
#   usage: [CASES="level1 bsim3 bsim4"] bench/time_loop_counts.sh [program]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"

for name in ${CASES:-level1 bsim3 bsim4}; do
  dir="$work/$name"
  mkdir -p "$dir"
  case $name in
    level1) NETLIST_ONLY="$dir" sh "$here/ring_oscillator_101.sh" ;;
    bsim3) MODELS=bsim3 NETLIST_ONLY="$dir" sh "$here/ring_oscillator_101.sh" ;;
    bsim4) NETLIST_ONLY="$dir" sh "$here/bsim4_inverter_chain_50.sh" ;;
    *) echo "unknown case $name"; exit 2 ;;
  esac
  ours=$(ls "$dir"/*.cir | grep -v _ngspice | head -1)
  theirs="$dir/$(basename "$ours" .cir)_ngspice.cir"
  [ -f "$theirs" ] || theirs="$ours"
  sed 's/^\.END$/.OPTIONS ACCT\n.END/' "$theirs" > "$dir/acct.cir"
  echo "$name:"
  QUASIVOLT_RUN_COUNTS=1 QUASIVOLT_THREADS=1 "$program" "$ours" /T 2>&1 >/dev/null | grep "time loop counts" | sed 's/^/  quasivolt /'
  ngspice -b "$dir/acct.cir" 2>&1 | awk '/^Transient iterations =|^Transient timepoints =|^Accepted timepoints =|^Rejected timepoints =/ { printf "%s%s", sep, $0; sep = "; " } END { print "" }' | sed 's/^/  ngspice /'
done
