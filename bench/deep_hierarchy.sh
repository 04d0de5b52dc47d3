#!/bin/sh
# Whole-process benchmark: a chain of nested subcircuits, each level holding one resistor
# and calling the next level, for 1,000 to 4,000 levels. Prints the wall and CPU time
# and the peak memory of each run, so the growth with the depth can be read off. The
# part names grow with the depth (X1.X1.X1...R1): the numeric output's listing of each
# resistor's operating point prints them all, and the circuit report names each instance
# and its caller, so those two grow with the square of the depth by nature. Each depth is
# therefore run twice: with the listing, and with the listing switched off in the
# settings (the compile and the run, and the report).
# The machine's load makes wall times unreliable: with INSTRUCTIONS=1 each run also
# counts the instructions it executed (valgrind's callgrind, some minutes at 4,000 levels).
#   usage: [INSTRUCTIONS=1] bench/deep_hierarchy.sh [program] [depths ...]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
shift 2>/dev/null || true
depths=${*:-"1000 2000 3000 4000"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
mkdir -p "$QUASIVOLT_HOME"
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

# Whether the numeric output lists each device's operating point (the settings file is
# written by the first run).
listing() {  # True or False
  [ -f "$QUASIVOLT_HOME/qvlt.dat" ] || "$program" "$work/none.cir" /T > /dev/null 2>&1 || true
  sed -i "s/^G2D Num Out Write Operating=.*/G2D Num Out Write Operating=$1/" "$QUASIVOLT_HOME/qvlt.dat"
}
printf 'empty\nV1 1 0 1\nR1 1 0 1\n.OP\n.END\n' > "$work/none.cir"

for depth in $depths; do
  netlist "$depth" > "$work/deep.cir"
  for list in True False; do
    listing $list
    label=$([ $list = True ] && echo "with device listing" || echo "without listing")
    if [ -x /usr/bin/time ]; then
      /usr/bin/time -f "%e %U %S %M" -o "$work/usage" "$program" "$work/deep.cir" /T > /dev/null 2>&1 || true
      awk -v d="$depth" -v l="$label" '{ printf "%s levels, %s: %s s wall, %.2f s CPU, %.1f MB\n", d, l, $1, $2 + $3, $4 / 1024 }' "$work/usage"
    else
      echo "$depth levels, $label: $(seconds "$program" "$work/deep.cir" /T) s"
    fi
    if [ "${INSTRUCTIONS:-0}" = 1 ]; then
      valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$program" "$work/deep.cir" /T > /dev/null 2>&1 || true
      awk -v d="$depth" -v l="$label" '/^summary:/ { printf "%s levels, %s: %.4g instructions\n", d, l, $2 }' "$work/callgrind.out"
    fi
  done
done
