#!/bin/sh
# Whole-process benchmark of large netlists: resistor ladders (series 1K, shunt 10K, driven
# by V1 1 0 DC 1, ".DC V1 0 1 1", ".PRINT DC V(2)") of 20 000, 200 000 and 2 million
# elements, compiled and solved by this program ("/D") and by ngspice ("-b", Debian
# package "ngspice"), taking turns so that a busy machine slows both alike. Prints the
# median wall time and the median peak resident memory of each (GNU time's %e and %M)
# and the ratios ours / ngspice, one row per size.
#   usage: bench/large_netlist.sh [program] [runs] [sizes]
#   e.g.   bench/large_netlist.sh build/app/quasivolt 5 "20000 200000 2000000"
# The largest size runs at most 3 times (each run takes tens of seconds).
# SHAPE=subckt times a hierarchy instead: n calls of a four-resistor subcircuit in a
# chain (X1 1 2 SEC, X2 2 3 SEC, ...; 4n elements), flattened before the solve.
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-5}
sizes=${3:-"20000 200000 2000000"}
[ -x "$program" ] || { echo "large_netlist: no program at '$program'" >&2; exit 1; }
command -v ngspice > /dev/null || { echo "large_netlist: ngspice is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "large_netlist: GNU time (/usr/bin/time) is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
mkdir -p "$QUASIVOLT_HOME"

# The chain of n calls of a subcircuit of four resistors (three in series, one shunt).
subckt_chain() {
  awk -v n="$1" 'BEGIN {
    print "Subcircuit chain of " n " calls"
    print ".SUBCKT SEC A B"
    print "R1 A M1 1K"
    print "R2 M1 M2 1K"
    print "R3 M2 B 1K"
    print "R4 M1 0 10K"
    print ".ENDS"
    print "V1 1 0 DC 1"
    for (i = 1; i <= n; i++) printf "X%d %d %d SEC\n", i, i, i + 1
    printf "RL %d 0 1K\n", n + 1
    print ".DC V1 0 1 1"
    print ".PRINT DC V(2)"
    print ".END"
  }'
}

# The ladder of n elements: n/2 sections of a series and a shunt resistor.
ladder() {
  awk -v n="$1" 'BEGIN {
    print "Resistor ladder of " n " elements"
    print "V1 1 0 DC 1"
    for (i = 1; i <= n / 2; i++) printf "RS%d %d %d 1K\nRP%d %d 0 10K\n", i, i, i + 1, i, i + 1
    print ".DC V1 0 1 1"
    print ".PRINT DC V(2)"
    print ".END"
  }'
}

. "$here/whole_process.sh"  # median FILE

# "seconds kilobytes" of one whole run of a command.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2>&1 || true
  tail -n 1 "$work/time"
}
# The median of one column ("1" seconds, "2" kilobytes) of a file of measures.
column_median() {
  cut -d' ' -f"$2" "$1" > "$work/column"
  median "$work/column"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

printf '%-10s %12s %12s %7s %12s %12s %7s\n' "$([ "${SHAPE:-ladder}" = subckt ] && echo calls || echo elements)" "ours s" "ngspice s" ratio "ours MB" "ngspice MB" ratio
for n in $sizes; do
  netlist="$work/ladder$n.cir"
  if [ "${SHAPE:-ladder}" = subckt ]; then subckt_chain "$n" > "$netlist"; else ladder "$n" > "$netlist"; fi
  count=$runs
  [ "$n" -ge 1000000 ] && [ "$count" -gt 3 ] && count=3
  : > "$work/ours"
  : > "$work/theirs"
  i=0
  while [ $i -lt "$count" ]; do
    measure "$program" "$netlist" /D >> "$work/ours"
    measure ngspice -b "$netlist" >> "$work/theirs"
    i=$((i + 1))
  done
  ot=$(column_median "$work/ours" 1)
  om=$(column_median "$work/ours" 2)
  tt=$(column_median "$work/theirs" 1)
  tm=$(column_median "$work/theirs" 2)
  printf '%-10s %12s %12s %7s %12.1f %12.1f %7s\n' "$n" "$ot" "$tt" "$(ratio "$ot" "$tt")" \
    "$(awk -v k="$om" 'BEGIN { print k / 1024 }')" "$(awk -v k="$tm" 'BEGIN { print k / 1024 }')" \
    "$(ratio "$om" "$tm")"
done
