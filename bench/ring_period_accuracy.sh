#!/bin/sh
# Accuracy beside the ring oscillator benchmarks: the period of each ring (level 1, BSIM1,
# BSIM2, BSIM3, the 17-stage BSIM4 ring; the netlists of the benchmark scripts) as this
# program and ngspice compute it at their default settings, against a tight reference:
# ngspice with RELTOL=1e-6, ABSTOL=1e-15, VNTOL=1e-9, CHGTOL=1e-18 and a maximum step a
# tenth of the benchmark's. The period is the mean time between the rising crossings of
# half the supply at the first printed node (node 1; the BSIM4 ring's node 2) after the
# first two (linear interpolation between printed points, 20 000 rows; the runs are made
# long enough for about five periods). Prints each period and the relative deviations
# from the reference. RINGS (level1, bsim1, bsim2, bsim3, bsim4) picks some of them;
# STEP_DIVIDE=n runs this program's ring at 1/n of the benchmark's maximum step (how the
# period converges with the step; ngspice's run keeps the benchmark's).
#   usage: [RINGS="level1 bsim3"] [STEP_DIVIDE=2] bench/ring_period_accuracy.sh [program]
set -e
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/app/quasivolt}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"

# The rising crossings of half of `supply` in two columns (time, value) on standard input:
# the mean period after the first two crossings.
period() {
  python3 -c '
import sys
half = float(sys.argv[1]) / 2
rows = [tuple(map(float, l.split()[:2])) for l in sys.stdin if l.strip()]
cross = []
for (t0, v0), (t1, v1) in zip(rows, rows[1:]):
    if v0 < half <= v1 and t1 > t0:
        cross.append(t0 + (half - v0) * (t1 - t0) / (v1 - v0))
c = cross[2:]
print("%.9e" % ((c[-1] - c[0]) / (len(c) - 1)) if len(c) > 1 else "nan")
' "$1"
}

# The value table of our run: rows of numbers only.
our_rows() {
  "$program" "$1" /T 2>/dev/null | awk 'NF >= 2 { ok = 1; for (i = 1; i <= NF; i++) if ($i !~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/) ok = 0; if (ok) print $1, $2 }'
}
# ngspice's printed rows (index, time, values): time and the first value.
their_rows() {
  ngspice -b "$1" 2>/dev/null | awk '$1 ~ /^[0-9]+$/ && NF >= 3 && $2 ~ /^[-0-9.eE+]+$/ { print $2, $3 }'
}

# A copy of netlist $1 into $2 running $5 times as long and printing 20 000 rows, with the
# options $3 and the maximum step divided by $4.
refine() {
  awk -v options="$3" -v divide="$4" -v longer="$5" '
    function seconds(x,   u) {
      u = toupper(x); sub(/^[-+0-9.eE]+/, "", u)
      return (x + 0) * (u ~ /^P/ ? 1e-12 : u ~ /^N/ ? 1e-9 : u ~ /^U/ ? 1e-6 : u ~ /^MEG/ ? 1e6 : u ~ /^M/ ? 1e-3 : 1)
    }
    toupper($1) == ".TRAN" {
      stop = seconds($3) * longer
      # Without a maximum step the print step is the benchmark'"'"'s maximum (ngspice'"'"'s rule).
      printf ".TRAN %.6g %.6g %s %.6g\n", stop / 20000, stop, $4 == "" ? 0 : $4, seconds($5 == "" ? $2 : $5) / divide
      next
    }
    toupper($1) == "VSUP" { v = $5; sub(/\)$/, "", v); print "VSUP VDD 0 DC " v; supply = v; next }
    toupper($1) == "IKICK" { next }
    toupper($1) == ".PRINT" {
      if (options != "") print ".OPTIONS " options
      print ".OPTIONS NUMDGT=10"
      if (supply != "") for (i = 1; i <= 101; i++) printf ".IC V(%d)=%s\n", i, i % 2 ? 0 : supply
      print
      next
    }
    { print }' "$1" > "$2"
}

tight="RELTOL=1e-6 ABSTOL=1e-15 VNTOL=1e-9 CHGTOL=1e-18"
# Each ring runs long enough for about five periods after its start (the BSIM3 ring's
# period is 8.5 ns, the level-1 ring's 22 ns).
for bench in ring_oscillator_101:level1:6 bsim1_ring_oscillator_101:bsim1:8 bsim2_ring_oscillator_101:bsim2:8 \
             ring_oscillator_101:bsim3:10 bsim4_ring_17:bsim4:6; do
  script=${bench%%:*}
  rest=${bench#*:}
  name=${rest%%:*}
  longer=${rest#*:}
  case " ${RINGS:-level1 bsim1 bsim2 bsim3} " in *" $name "*) ;; *) continue ;; esac
  dir="$work/$name"
  mkdir -p "$dir"
  if [ "$name" = bsim3 ]; then MODELS=bsim3 NETLIST_ONLY="$dir" sh "$here/$script.sh"
  else NETLIST_ONLY="$dir" sh "$here/$script.sh"; fi
  ours=$(ls "$dir"/*.cir | grep -v _ngspice | head -1)
  theirs="$dir/$(basename "$ours" .cir)_ngspice.cir"
  [ -f "$theirs" ] || theirs="$ours"
  supply=$(awk 'toupper($1) == "VSUP" { v = $5; sub(/\)$/, "", v); print v }' "$ours")
  # The BSIM4 ring starts from its own .IC values on a DC supply.
  [ -n "$supply" ] || supply=$(awk 'toupper($1) == "VDD" && toupper($4) == "DC" { print $5 }' "$ours")
  refine "$ours" "$dir/ours.cir" "" "${STEP_DIVIDE:-1}" "$longer"
  refine "$theirs" "$dir/theirs.cir" "" 1 "$longer"
  refine "$theirs" "$dir/reference.cir" "$tight" 10 "$longer"
  reference=$(their_rows "$dir/reference.cir" | period "$supply")
  p_ours=$(our_rows "$dir/ours.cir" | period "$supply")
  p_theirs=$(their_rows "$dir/theirs.cir" | period "$supply")
  echo "$name: reference $reference s; quasivolt $p_ours s ($(python3 -c "print('%+.2e' % ($p_ours / $reference - 1))")); ngspice $p_theirs s ($(python3 -c "print('%+.2e' % ($p_theirs / $reference - 1))"))"
done
