#!/bin/sh
# Whole-process benchmark of the event-driven logic simulator against Icarus Verilog
# (Debian package "iverilog"): the same network, with the same delays, in both.
#   counters   1 250 eight-bit ripple counters of D flip-flops (10 000 flip-flops) on one
#              clock of 5 ns period: 1 us of simulated time, about a million node changes
# Each case runs this program (/T) and `vvp` on the compiled Verilog in turn RUNS times;
# the table gives the median wall time of each, their ratio (ours / vvp) and the node
# changes per second of each (the changes counted once, from a dump of the Verilog run).
# Figures are whole-process: start-up, reading and compiling the network included (the
# Verilog compile by iverilog is not).
#   usage: bench/digital_events.sh [program] [runs] [counters]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-3}
counters=${3:-1250}
[ -x "$program" ] || { echo "digital_events: no program at $program (make first)" >&2; exit 1; }
command -v iverilog > /dev/null || { echo "digital_events: needs iverilog (Debian package iverilog)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
net=$work/net
mkdir -p "$net"

# The SPICE text: counter c, stage k: D = QB, clocked by the previous stage's QB.
awk -v n="$counters" 'BEGIN {
  print "Ripple counters"
  print ".MODEL DFF_DLY UEFF (TPCLKQLHTY=1NS TPCLKQHLTY=1.5NS)"
  print ".MODEL IO_STD UIO"
  print "U0 STIM(1,1) $G_DPWR $G_DGND CLK IO_STD"
  print "+ 0NS 0"
  print "+ REPEAT FOREVER"
  print "+ +2.5NS 1"
  print "+ +2.5NS 0"
  print "+ ENDREPEAT"
  for (c = 1; c <= n; c++) for (k = 0; k < 8; k++) {
    clock = k == 0 ? "CLK" : sprintf("QB%d_%d", c, k - 1)
    printf "U%d_%d DFF(1) $G_DPWR $G_DGND $D_HI $D_HI %s QB%d_%d Q%d_%d QB%d_%d DFF_DLY IO_STD\n", c, k, clock, c, k, c, k, c, k
  }
  print ".TRAN 10NS 1US"
  print ".END"
}' > "$net/counters.ckt"

verilog() {  # dump flag, file
  awk -v n="$counters" -v dump="$1" 'BEGIN {
    print "`timescale 1ns/1ps"
    print "module dff_stage(input clk, output reg q, output reg qb);"
    print "  initial begin q = 0; qb = 1; end"
    print "  always @(posedge clk) begin"
    print "    if (qb) begin q <= #1 1'\''b1; qb <= #1.5 1'\''b0; end"
    print "    else begin q <= #1.5 1'\''b0; qb <= #1 1'\''b1; end"
    print "  end"
    print "endmodule"
    print "module top;"
    print "  reg clk = 0;"
    print "  always begin #2.5 clk = 1; #2.5 clk = 0; end"
    for (c = 1; c <= n; c++) for (k = 0; k < 8; k++) {
      clock = k == 0 ? "clk" : sprintf("qb%d_%d", c, k - 1)
      printf "  wire q%d_%d, qb%d_%d;\n  dff_stage s%d_%d(%s, q%d_%d, qb%d_%d);\n", c, k, c, k, c, k, clock, c, k, c, k
    }
    if (dump) print "  initial begin $dumpfile(\"counters.vcd\"); $dumpvars(0, top); end"
    print "  initial #1000 $finish;"
    print "endmodule"
  }' > "$2"
}
verilog 0 "$net/counters.v"
verilog 1 "$net/counters_dump.v"
iverilog -o "$net/counters.vvp" "$net/counters.v"
iverilog -o "$net/counters_dump.vvp" "$net/counters_dump.v"
(cd "$net" && vvp -n counters_dump.vvp > /dev/null)
# Value changes after time 0 (the initial values are not changes).
changes=$(awk '/^#/ { t = substr($0, 2) + 0; next } t > 0 && /^[01xz]/ { n++ } END { print n + 0 }' "$net/counters.vcd")
rm -f "$net/counters.vcd"

seconds() {  # command...
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

: > "$work/ours"; : > "$work/theirs"
n=0
while [ "$n" -lt "$runs" ]; do
  seconds "$program" "$net/counters.ckt" /T >> "$work/ours"
  seconds sh -c "cd '$net' && vvp -n counters.vvp" >> "$work/theirs"
  n=$((n + 1))
done
ours=$(median < "$work/ours"); theirs=$(median < "$work/theirs")
printf '%-10s %10s %8s %8s %6s %14s %14s\n' case changes "ours s" "vvp s" ratio "ours changes/s" "vvp changes/s"
printf '%-10s %10d %8.3f %8.3f %6.3f %14.0f %14.0f\n' counters "$changes" "$ours" "$theirs" \
  "$(echo "$ours / $theirs" | bc -l)" "$(echo "$changes / $ours" | bc -l)" "$(echo "$changes / $theirs" | bc -l)"
