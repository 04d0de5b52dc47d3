#!/bin/sh
# Whole-process benchmark: a digital-style CMOS circuit of 10 000 transistors, a chain of
# 2 500 two-input NAND gates (level-1 MOSFETs of bench/ring_oscillator_101.sh, 20 fF on
# every output), each gate taking the previous gate's output and the one before it, driven
# by a clock; 5 ns of transient. The supply rises from 0 in the first half nanosecond (the
# operating point is then all zeros: a long chain of gain stages has no easy one) and the
# clock starts at 1 ns. Run by this program and by ngspice (Debian package
# "ngspice") on the same netlist: prints the median wall and CPU time of each over RUNS
# alternating runs, their ratio (ours / ngspice), and the peak memory of each.
#   usage: bench/cmos_gates_10k.sh [program] [runs] [gates]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-5}
gates=${3:-2500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
netlist=$work/gates.cir
awk -v n="$gates" 'BEGIN {
  print "Chain of " n " CMOS NAND gates, " 4 * n " MOSFETs"
  print "VSUP VDD 0 PULSE(0 3 0 0.5N 0.5N 1 2)"
  print "VCLK X0 0 PULSE(0 3 1N 50P 50P 0.45N 1N)"
  print "VB XB 0 PULSE(0 3 0 0.5N 0.5N 1 2)"
  for (i = 1; i <= n; i++) {
    a = "X" (i - 1)
    b = i == 1 ? "XB" : "X" (i - 2)
    y = "X" i
    printf "M%dPA %s %s VDD VDD PM L=1U W=4U\n", i, y, a
    printf "M%dPB %s %s VDD VDD PM L=1U W=4U\n", i, y, b
    printf "M%dNA %s %s N%d 0 NM L=1U W=4U\n", i, y, a, i
    printf "M%dNB N%d %s 0 0 NM L=1U W=4U\n", i, i, b
    printf "C%d %s 0 20F\n", i, y
  }
  print ".MODEL NM NMOS(LEVEL=1 VTO=0.7 KP=110U GAMMA=0.4 PHI=0.7 LAMBDA=0.04 TOX=20N CGSO=0.3N CGDO=0.3N IS=1e-16)"
  print ".MODEL PM PMOS(LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.7 LAMBDA=0.05 TOX=20N CGSO=0.3N CGDO=0.3N IS=1e-16)"
  print ".TRAN 0.05N 5N 0 0.01N"
  printf ".PRINT TRAN V(X1) V(X%d)\n", n
  print ".END"
}' > "$netlist"

. "$here/whole_process.sh"
transient_against_ngspice "$program" "$runs" "$work" "$netlist"
