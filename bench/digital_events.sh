#!/bin/sh
# Whole-process benchmark of the event-driven logic simulator against Icarus Verilog
# (Debian package "iverilog", installed through tools/install-deps when missing): the same
# networks, with the same delays, in both.
#   chain      10 000 inverters of 1 ns in a chain on a 50 MHz clock, 1 000 cycles (20 us):
#              15 million node changes, up to 1 000 edges travelling at once
#   counters   1 250 eight-bit ripple counters of D flip-flops (10 000 flip-flops) on one
#              clock of 5 ns period, 1 000 cycles (5 us): 5 million node changes
# Each network runs through this program (/T, its default plot of one node) and through
# `vvp` on the compiled Verilog in turn RUNS times; the table gives the median wall and
# CPU seconds of each, their ratios (ours / vvp), the peak memory of each (the most
# resident memory of one run) and the node changes per second. The changes are counted
# once, from a dump of the Verilog run. Figures are whole-process: start-up, reading and
# compiling the network included (the Verilog compile by iverilog is not).
#   usage: bench/digital_events.sh [program] [runs] [networks]   (networks: "chain counters")
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-3}
networks=${3:-chain counters}
[ -x "$program" ] || { echo "digital_events: no program at $program (make first)" >&2; exit 1; }
command -v iverilog > /dev/null || "$here/../tools/install-deps" iverilog
[ -x /usr/bin/time ] || "$here/../tools/install-deps" time
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
. "$here/whole_process.sh"

# chain: SPICE text, and the Verilog (dump 1: with a value-change dump of every node).
chain_ckt() {
  awk 'BEGIN {
    print "Inverter chain"
    print ".MODEL INV_DLY UGATE (TPLHTY=1NS TPHLTY=1NS)"
    print ".MODEL IO_STD UIO"
    print "U0 STIM(1,1) $G_DPWR $G_DGND N0 IO_STD"
    print "+ 0NS 0"
    print "+ REPEAT FOREVER"
    print "+ +10NS 1"
    print "+ +10NS 0"
    print "+ ENDREPEAT"
    for (k = 1; k <= 10000; k++) printf "U%d INV $G_DPWR $G_DGND N%d N%d INV_DLY IO_STD\n", k, k - 1, k
    print ".TRAN 20NS 20US"
    print ".END"
  }'
}
chain_v() {
  awk -v dump="$1" 'BEGIN {
    print "`timescale 1ns/1ps"
    print "module top;"
    print "  reg clk = 0;"
    print "  always begin #10 clk = 1; #10 clk = 0; end"
    print "  wire n0 = clk;"
    for (k = 1; k <= 10000; k++) printf "  wire n%d;\n  not #1 g%d(n%d, n%d);\n", k, k, k, k - 1
    if (dump) print "  initial begin $dumpfile(\"net.vcd\"); $dumpvars(0, top); end"
    print "  initial #20000 $finish;"
    print "endmodule"
  }'
}

# counters: counter c, stage k: D = QB, clocked by the previous stage's QB.
counters_ckt() {
  awk 'BEGIN {
    print "Ripple counters"
    print ".MODEL DFF_DLY UEFF (TPCLKQLHTY=1NS TPCLKQHLTY=1.5NS)"
    print ".MODEL IO_STD UIO"
    print "U0 STIM(1,1) $G_DPWR $G_DGND CLK IO_STD"
    print "+ 0NS 0"
    print "+ REPEAT FOREVER"
    print "+ +2.5NS 1"
    print "+ +2.5NS 0"
    print "+ ENDREPEAT"
    for (c = 1; c <= 1250; c++) for (k = 0; k < 8; k++) {
      clock = k == 0 ? "CLK" : sprintf("QB%d_%d", c, k - 1)
      printf "U%d_%d DFF(1) $G_DPWR $G_DGND $D_HI $D_HI %s QB%d_%d Q%d_%d QB%d_%d DFF_DLY IO_STD\n", c, k, clock, c, k, c, k, c, k
    }
    print ".TRAN 10NS 5US"
    print ".END"
  }'
}
counters_v() {
  awk -v dump="$1" 'BEGIN {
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
    for (c = 1; c <= 1250; c++) for (k = 0; k < 8; k++) {
      clock = k == 0 ? "clk" : sprintf("qb%d_%d", c, k - 1)
      printf "  wire q%d_%d, qb%d_%d;\n  dff_stage s%d_%d(%s, q%d_%d, qb%d_%d);\n", c, k, c, k, c, k, clock, c, k, c, k
    }
    if (dump) print "  initial begin $dumpfile(\"net.vcd\"); $dumpvars(0, top); end"
    print "  initial #5000 $finish;"
    print "endmodule"
  }'
}

# The peak resident memory of one run of a command, in MB.
peak_mb() {
  /usr/bin/time -f %M -o "$work/peak" sh -c "$1" > /dev/null 2>&1 || true
  awk '{ printf "%.1f", $1 / 1024 }' "$work/peak"
}

printf '%-9s %9s | %8s %8s %6s | %8s %8s %6s | %7s %7s %6s | %12s %12s\n' network changes \
  "ours s" "vvp s" ratio "ours cpu" "vvp cpu" ratio "ours MB" "vvp MB" ratio "ours chg/s" "vvp chg/s"
for name in $networks; do
  dir="$work/$name"
  mkdir -p "$dir"
  "${name}_ckt" > "$dir/net.ckt"
  "${name}_v" 0 > "$dir/net.v"
  "${name}_v" 1 > "$dir/dump.v"
  iverilog -o "$dir/net.vvp" "$dir/net.v"
  iverilog -o "$dir/dump.vvp" "$dir/dump.v"
  (cd "$dir" && vvp -n dump.vvp > /dev/null)
  # Value changes after time 0 (the initial values are not changes).
  changes=$(awk '/^#/ { t = substr($0, 2) + 0; next } t > 0 && /^[01xz]/ { n++ } END { print n + 0 }' "$dir/net.vcd")
  rm -f "$dir/net.vcd" "$dir/dump.vvp"
  ours() { "$program" "$dir/net.ckt" /T; }
  theirs() { (cd "$dir" && vvp -n net.vvp); }
  : > "$dir/ours.times"; : > "$dir/theirs.times"; : > "$dir/ours.cpu"; : > "$dir/theirs.cpu"
  n=0
  while [ "$n" -lt "$runs" ]; do
    timed ours "$dir/ours.times" "$dir/ours.cpu"
    timed theirs "$dir/theirs.times" "$dir/theirs.cpu"
    n=$((n + 1))
  done
  ow=$(median "$dir/ours.times"); tw=$(median "$dir/theirs.times")
  oc=$(median "$dir/ours.cpu"); tc=$(median "$dir/theirs.cpu")
  om=$(peak_mb "\"$program\" \"$dir/net.ckt\" /T")
  tm=$(peak_mb "cd \"$dir\" && vvp -n net.vvp")
  printf '%-9s %9d | %8.2f %8.2f %6.2f | %8.2f %8.2f %6.2f | %7.1f %7.1f %6.2f | %12.0f %12.0f\n' "$name" "$changes" \
    "$ow" "$tw" "$(echo "$ow / $tw" | bc -l)" "$oc" "$tc" "$(echo "$oc / $tc" | bc -l)" \
    "$om" "$tm" "$(echo "$om / $tm" | bc -l)" "$(echo "$changes / $ow" | bc -l)" "$(echo "$changes / $tw" | bc -l)"
done
