#!/bin/sh
# Whole-process benchmark of a mixed analog/digital circuit against its analog part alone.
#   mixed    10 chains: a sine source (100 kHz to 1 MHz), 8 RC sections, then 100 digital gates (a buffer and
#            99 inverters, 1 ns each) whose last output drives one more RC section through
#            a D/A interface: 1 000 gates, 100 analog nodes, 20 interfaces
#   analog   the same circuit without the gates (each chain's last RC section driven by
#            its sine source instead)
# Each circuit runs (/T, 20 us) RUNS times; the table gives the median wall time of each
# and their ratio (mixed / analog).
#   usage: bench/mixed_interfaces.sh [program] [runs]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-3}
[ -x "$program" ] || { echo "mixed_interfaces: no program at $program (make first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"

write() {  # $1: 1 with the gates, 0 without
  awk -v gates="$1" 'BEGIN {
    print "Mixed benchmark"
    print ".MODEL G1 UGATE (TPLHTY=1NS TPHLTY=1NS)"
    for (c = 1; c <= 10; c++) {
      printf "V%d IN%d 0 SIN(2.5 2.5 %dK)\n", c, c, c * 100
      prev = "IN" c
      for (k = 1; k <= 8; k++) {
        printf "R%d_%d %s A%d_%d 1K\nC%d_%d A%d_%d 0 10P\n", c, k, prev, c, k, c, k, c, k
        prev = "A" c "_" k
      }
      if (gates) {
        printf "U%d_0 BUF $G_DPWR $G_DGND A%d_8 D%d_0 G1 IO_STD\n", c, c, c
        for (k = 1; k < 99; k++) printf "U%d_%d INV $G_DPWR $G_DGND D%d_%d D%d_%d G1 IO_STD\n", c, k, c, k - 1, c, k
        printf "U%d_99 INV $G_DPWR $G_DGND D%d_98 OUT%d G1 IO_STD\n", c, c, c
        printf "RO%d OUT%d B%d 1K\nCO%d B%d 0 10P\n", c, c, c, c, c
      } else {
        printf "RO%d IN%d B%d 1K\nCO%d B%d 0 10P\n", c, c, c, c, c
      }
    }
    print ".TRAN 10NS 20US"
    print ".PRINT TRAN V(B1) V(B10)"
    print ".END"
  }'
}
write 1 > "$work/mixed.ckt"
write 0 > "$work/analog.ckt"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
measure() {
  i=0
  while [ $i -lt "$runs" ]; do
    start=$(date +%s.%N)
    "$program" "$1" /T > "$work/out.txt" 2> "$work/err.txt" || { cat "$work/err.txt" >&2; exit 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc
    i=$((i + 1))
  done | median
}
mixed=$(measure "$work/mixed.ckt")
analog=$(measure "$work/analog.ckt")
printf "%-8s %10s\n" circuit "seconds"
printf "%-8s %10.3f\n" mixed "$mixed" analog "$analog"
printf "ratio    %10.2f\n" "$(echo "$mixed / $analog" | bc -l)"
