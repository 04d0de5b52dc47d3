#!/bin/sh
# Whole-process benchmark: the output and input noise of a ten-stage amplifier of 20
# bipolar transistors (common-emitter stages with emitter followers, AC coupled) over
# 1001 frequencies, run by this program (.AC with .NOISE, /A) and by ngspice (Debian
# package "ngspice", its .noise) on the same circuit. Prints the median wall time of each
# over RUNS runs, their ratio (ours / ngspice) and the largest relative deviation of the
# printed output noise from ngspice's.
#   usage: bench/noise_amplifier_20.sh [program] [runs] [points per decade]
# (125 points per decade over 1 Hz .. 100 MHz are the 1001 frequencies; more make the run
# long enough that start-up no longer counts.)
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
runs=${2:-7}
perDecade=${3:-125}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"

# The circuit without its analysis statements.
circuit() {
  echo "Ten-stage amplifier of 20 bipolar transistors, noise"
  echo "VCC VCC 0 DC 12"
  echo "VIN SRC 0 DC 0 AC 1"
  echo "RSRC SRC IN 600"
  prev=IN
  i=1
  while [ $i -le 10 ]; do
    echo "CIN$i $prev B$i 1U"
    echo "RB1$i VCC B$i 47K"
    echo "RB2$i B$i 0 10K"
    echo "QA$i C$i B$i E$i QN"
    echo "RC$i VCC C$i 4.7K"
    echo "RE$i E$i 0 1K"
    echo "QB$i VCC C$i F$i QN"
    echo "RF$i F$i 0 4.7K"
    prev=F$i
    i=$((i + 1))
  done
  echo ".MODEL QN NPN(IS=1e-15 BF=150 VAF=80 RB=200 RE=1 RC=10 CJE=2P CJC=1P TF=0.4N KF=1e-15 AF=1.2)"
}
{
  circuit
  echo ".OPTIONS NUMDGT=10"
  echo ".AC DEC $perDecade 1 100MEG"
  echo ".NOISE V(F10) VIN"
  echo ".PRINT NOISE ONOISE INOISE"
  echo ".END"
} > "$work/amp20.cir"
{
  circuit
  echo ".NOISE V(F10) VIN DEC $perDecade 1 100MEG"
  echo ".control"
  echo "set wr_singlescale"
  echo "option numdgt=12"
  echo "run"
  echo "setplot noise1"
  echo "wrdata $work/ngspice.txt onoise_spectrum inoise_spectrum"
  echo ".endc"
  echo ".end"
} > "$work/amp20_ngspice.cir"

. "$here/whole_process.sh"
ours() { "$program" "$work/amp20.cir" /A; }
theirs() { ngspice_batch "$work/amp20_ngspice.cir"; }
compare_medians "$runs" "$work"

# The printed rows (frequency, ONOISE, INOISE) against ngspice's, point by point.
"$program" "$work/amp20.cir" /A 2>/dev/null |
  awk 'NF == 3 && $1 ~ /^[0-9.]+E[-+]?[0-9]+$/ { print $1, $2 }' > "$work/ours.txt"
awk -v ours="$work/ours.txt" '
  BEGIN { while ((getline line < ours) > 0) { split(line, f, " "); o[++n] = f[2] } }
  { i++; if (i <= n && $2 != 0) { d = (o[i] - $2) / $2; if (d < 0) d = -d; if (d > worst) worst = d } }
  END { printf "points: %d, largest relative deviation of ONOISE: %.2g\n", i, worst }' "$work/ngspice.txt"
