#!/bin/sh
# Whole-process benchmark of linear networks against ngspice (Debian package "ngspice"):
#   ladder1k   RC ladder of 1 000 sections, 200 ns of transient at 0.1 ns
#   ladder10k  the same with 10 000 sections
#   mesh50     operating points of a 50x50 resistor mesh (.DC V1 0 1 1: two points)
#   mesh100    the same on a 100x100 mesh
# Each case runs this program (/T or /D) and `ngspice -b` in turn RUNS times; the table
# gives the median wall time and the median peak resident memory of each and the ratios
# (ours / ngspice). Figures are whole-process: start-up, reading and output included.
#   usage: bench/linear_networks.sh [program] [runs] [cases...]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-5}
[ $# -ge 2 ] && shift 2 || shift $#
cases=${*:-ladder1k ladder10k mesh50 mesh100}
[ -x "$program" ] || { echo "linear_networks: no program at $program (make first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "linear_networks: needs /usr/bin/time (Debian package time)" >&2; exit 1; }
command -v ngspice > /dev/null || { echo "linear_networks: needs ngspice (Debian package ngspice)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
# The netlists sit one folder down, so the folders searched beside a circuit are small.
net=$work/net
mkdir -p "$net"

ladder() {  # sections, file
  awk -v n="$1" 'BEGIN {
    print "RC ladder of " n " sections"
    print "V1 N0 0 PULSE(0 1 1N 1N 1N 50N 100N)"
    for (i = 1; i <= n; i++) {
      printf "R%d N%d N%d 100\n", i, i - 1, i
      printf "C%d N%d 0 1P\n", i, i
    }
    print ".TRAN 0.1N 200N 0 0.1N"
    print ".PRINT TRAN V(N1) V(N5) V(N20)"
    print ".END"
  }' > "$2"
}

mesh() {  # side, file: 1 k resistors on a square grid, 1 V at one corner, ground at the other
  awk -v n="$1" 'BEGIN {
    print "Resistor mesh " n "x" n
    print "V1 N_1_1 0 DC 1"
    k = 0
    for (i = 1; i <= n; i++) for (j = 1; j <= n; j++) {
      if (j < n) printf "R%d N_%d_%d N_%d_%d 1K\n", ++k, i, j, i, j + 1
      if (i < n) printf "R%d N_%d_%d N_%d_%d 1K\n", ++k, i, j, i + 1, j
    }
    printf "R%d N_%d_%d 0 1K\n", ++k, n, n
    print ".DC V1 0 1 1"
    printf ".PRINT DC V(N_%d_%d)\n", int(n / 2), int(n / 2)
    print ".END"
  }' > "$2"
}

# One run: wall seconds (the /usr/bin/time wrapper's few ms included alike), CPU seconds
# (user + system) and peak kB appended to the case's files.
measure() {  # label, command...
  label=$1
  shift
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S %M" -o "$work/one" "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l | cut -c1-6 >> "$work/$label.time"
  tail -n 1 "$work/one" | awk '{ print $1 + $2 }' >> "$work/$label.cpu"
  tail -n 1 "$work/one" | awk '{ print $3 }' >> "$work/$label.peak"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'; }
median() { sort -g "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

printf '%-10s %8s %8s %6s | %8s %8s %6s | %8s %8s %6s\n' case "ours s" "ngspice" ratio "ours cpu" "ngspice" ratio \
  "ours MB" "ngspice" ratio
for c in $cases; do
  case $c in
    ladder1k) ladder 1000 "$net/$c.cir"; switch=/T ;;
    ladder10k) ladder 10000 "$net/$c.cir"; switch=/T ;;
    mesh50) mesh 50 "$net/$c.cir"; switch=/D ;;
    mesh100) mesh 100 "$net/$c.cir"; switch=/D ;;
    *) echo "linear_networks: unknown case $c" >&2; exit 2 ;;
  esac
  rm -f "$work"/ours.* "$work"/theirs.*
  n=0
  while [ $n -lt "$runs" ]; do
    measure ours "$program" "$net/$c.cir" $switch
    measure theirs ngspice -b "$net/$c.cir"
    n=$((n + 1))
  done
  ot=$(median "$work/ours.time"); tt=$(median "$work/theirs.time")
  oc=$(median "$work/ours.cpu"); tc=$(median "$work/theirs.cpu")
  op=$(median "$work/ours.peak"); tp=$(median "$work/theirs.peak")
  printf '%-10s %8.3f %8.3f %6.3f | %8.2f %8.2f %6.3f | %8.1f %8.1f %6.3f\n' "$c" "$ot" "$tt" "$(ratio "$ot" "$tt")" \
    "$oc" "$tc" "$(ratio "$oc" "$tc")" \
    "$(echo "$op / 1024" | bc -l)" "$(echo "$tp / 1024" | bc -l)" "$(ratio "$op" "$tp")"
done
