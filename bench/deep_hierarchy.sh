#!/bin/sh
# Whole-process benchmark: a chain of nested subcircuits, each level holding one resistor
# and calling the next level, for 1,000 to 4,000 levels. Prints the wall and CPU time
# and the peak memory of each run, so the growth with the depth can be read off. The
# part names grow with the depth (X1.X1.X1...R1), so the names alone make time and
# memory grow with the square of the depth; the rest of a part's work should not.
#   usage: bench/deep_hierarchy.sh [program] [depths ...]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
shift 2>/dev/null || true
depths=${*:-"1000 2000 3000 4000"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/whole_process.sh"

netlist() {  # depth
  echo "$1 nested subcircuit levels"
  echo "V1 IN 0 1"
  echo "X1 IN 0 L1"
  i=1
  while [ $i -le "$1" ]; do
    echo ".SUBCKT L$i A B"
    echo "R1 A B 1K"
    [ $i -lt "$1" ] && echo "X1 A B L$((i + 1))"
    echo ".ENDS"
    i=$((i + 1))
  done
  echo ".OP"
  echo ".PRINT DC I(V1)"
  echo ".END"
}

for depth in $depths; do
  netlist "$depth" > "$work/deep.cir"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%e %U %S %M" -o "$work/usage" "$program" "$work/deep.cir" /T > /dev/null 2>&1 || true
    awk -v d="$depth" '{ printf "%s levels: %s s wall, %.2f s CPU, %.1f MB\n", d, $1, $2 + $3, $4 / 1024 }' "$work/usage"
  else
    echo "$depth levels: $(seconds "$program" "$work/deep.cir" /T) s"
  fi
done
