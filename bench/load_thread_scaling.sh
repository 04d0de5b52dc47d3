#!/bin/sh
# Whole-process benchmark of the threaded device loads: the 101-stage BSIM3 ring
# (bench/ring_oscillator_101.sh) or, with CASE=bsim4, the 50-stage BSIM4 chain
# (bench/bsim4_inverter_chain_50.sh), run with each load thread count of THREADS
# (QUASIVOLT_THREADS) by one or more builds of this program and by ngspice, in turn, RUNS
# times (so that a busy machine slows every variant alike), pinned to CORES with taskset.
# Prints for each build and thread count the median wall and CPU seconds (user + system,
# every thread) and the wall time's ratio to ngspice's median.
#   usage: [CASE=bsim3|bsim4] [THREADS="1 2 3"] [CORES=5-7] \
#          bench/load_thread_scaling.sh [program] [runs] [other program ...]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-5}
shift 2 2>/dev/null || shift $#
programs="$program $*"
threads=${THREADS:-"1 2 4"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case ${CASE:-bsim3} in
  bsim3) MODELS=bsim3 NETLIST_ONLY="$work" sh "$here/ring_oscillator_101.sh"
         ours_netlist=$work/ring101.cir; theirs_netlist=$work/ring101_ngspice.cir ;;
  bsim4) NETLIST_ONLY="$work" sh "$here/bsim4_inverter_chain_50.sh"
         ours_netlist=$work/chain50.cir; theirs_netlist=$work/chain50.cir ;;
  *) echo "unknown CASE ${CASE}"; exit 2 ;;
esac
pin=
[ -z "${CORES:-}" ] || pin="taskset -c $CORES"

# One run: "wall user system" appended to the file.
timed() {
  file=$1
  shift
  /usr/bin/time -f "%e %U %S" -o "$work/one" "$@" > /dev/null 2>&1 || true
  tail -1 "$work/one" >> "$file"
}
median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

n=0
while [ $n -lt "$runs" ]; do
  p=0
  for prog in $programs; do
    p=$((p + 1))
    for t in $threads; do
      timed "$work/p$p.t$t" $pin env QUASIVOLT_THREADS="$t" "$prog" "$ours_netlist" /T
    done
  done
  timed "$work/ngspice" $pin ngspice -b "$theirs_netlist"
  n=$((n + 1))
done

theirs=$(awk '{ print $1 }' "$work/ngspice" | median)
echo "ngspice: wall $theirs s, CPU $(awk '{ print $2 + $3 }' "$work/ngspice" | median) s (medians of $runs)"
p=0
for prog in $programs; do
  p=$((p + 1))
  for t in $threads; do
    wall=$(awk '{ print $1 }' "$work/p$p.t$t" | median)
    cpu=$(awk '{ print $2 + $3 }' "$work/p$p.t$t" | median)
    echo "$prog threads $t: wall $wall s, CPU $cpu s, wall / ngspice $(echo "$wall / $theirs" | bc -l | cut -c1-5)"
  done
done
