#!/bin/sh
# Two programs at once in one user folder, as two terminals or two CI jobs run them: each
# must get its own results. Rounds of three pairs: two IBIS translations of different
# buffers (their coefficient runs once shared one simulation file), two batch lists of one
# name in different folders (they once shared one report), two circuits of one name in
# different folders run from the command line (their numeric outputs share a name).
#   usage: programs_at_once.sh PROGRAM TEST_DATA_FOLDER
. "$(dirname "$0")/script_support.sh"
rounds=3

# The buffers: the shipped test buffer, and one whose rising edge is slower (other
# switching coefficients), each translated alone first for its reference.
for side in a b; do mkdir -p "$work/$side"; done
cp "$data/translate/ibis_spice/buffer.ibs" "$work/a/buffer.ibs"
sed -e 's/^0\.4n 0\.7 0\.7 0\.7/0.4n 0.4 0.4 0.4/' -e 's/^0\.6n 1\.4 1\.4 1\.4/0.6n 0.9 0.9 0.9/' \
  "$data/translate/ibis_spice/buffer.ibs" > "$work/b/buffer.ibs"
cmp -s "$work/a/buffer.ibs" "$work/b/buffer.ibs" && fail "the second buffer is no other buffer"
for side in a b; do
  echo "buffer.ibs" > "$work/$side/ibis.lst"
  "$program" "@$work/$side/ibis.lst" > "$work/$side.out" 2>&1 || fail "translating $side alone: $(cat "$work/$side.out")"
  mv "$work/$side/buffer.lib" "$work/$side/reference.lib"
done
cmp -s "$work/a/reference.lib" "$work/b/reference.lib" && fail "the two buffers gave the same models"

# The lists and circuits of one name: a divider of 1K over 1K in a, of 1K over 3K in b.
for side in a b; do
  lower=$([ $side = a ] && echo 1K || echo 3K)
  printf 'divider %s\nV1 IN 0 DC 1\nR1 IN OUT 1K\nR2 OUT 0 %s\n.DC V1 1 1 1\n.PRINT DC V(OUT)\n.OPTIONS NUMDGT=6\n.END\n' \
    "$side" "$lower" > "$work/$side/amp.ckt"
  echo "amp.ckt /D" > "$work/$side/runs.lst"
done

report_of() { sed -n 's/^Batch report: //p' "$1"; }

# at_once WHAT ARGUMENTS_A ARGUMENTS_B: the two programs started together, their output in
# a.out and b.out; fails when either fails.
at_once() {
  what=$1
  "$program" "$2" ${4:-} > "$work/a.out" 2>&1 &
  first=$!
  "$program" "$3" ${4:-} > "$work/b.out" 2>&1 &
  second=$!
  wait $first || fail "round $round: $what a failed: $(cat "$work/a.out")"
  wait $second || fail "round $round: $what b failed: $(cat "$work/b.out")"
}

round=1
while [ $round -le $rounds ]; do
  rm -f "$work/a/buffer.lib" "$work/b/buffer.lib"
  at_once translation "@$work/a/ibis.lst" "@$work/b/ibis.lst"
  for side in a b; do
    cmp -s "$work/$side/buffer.lib" "$work/$side/reference.lib" ||
      fail "round $round: the models of $side are not those of its own buffer"
  done

  at_once list "@$work/a/runs.lst" "@$work/b/runs.lst"
  reportA=$(report_of "$work/a.out")
  reportB=$(report_of "$work/b.out")
  [ -n "$reportA" ] && [ -n "$reportB" ] && [ "$reportA" != "$reportB" ] ||
    fail "round $round: the lists did not get reports of their own ('$reportA', '$reportB')"
  for side in a b; do
    report=$([ $side = a ] && echo "$reportA" || echo "$reportB")
    other=$([ $side = a ] && echo b || echo a)
    head -n 1 "$report" | grep -q "^$work/$side/runs.lst " || fail "round $round: report of $side heads another list"
    grep -q "^amp.ckt  *\/D " "$report" || fail "round $round: report of $side has no row"
    [ "$(grep -c "^amp.ckt  *\/D " "$report")" = 1 ] || fail "round $round: report of $side has the other's row"
    grep -q "$work/$other/" "$report" && fail "round $round: report of $side names the other list's files"
    grep -q "Total runs with Error/Warnings 0" "$report" || fail "round $round: report of $side counts errors"
  done

  at_once circuit "$work/a/amp.ckt" "$work/b/amp.ckt" /D
  # V(OUT) at 1 V: 0.5 for a, 0.75 for b, and only that row in each table.
  half="^ *1\.0*E0 +5\.0*E-1 *\$"
  threeQuarters="^ *1\.0*E0 +7\.50*E-1 *\$"
  grep -Eq "$half" "$work/a.out" && ! grep -Eq "$threeQuarters" "$work/a.out" ||
    fail "round $round: circuit a printed another table: $(cat "$work/a.out")"
  grep -Eq "$threeQuarters" "$work/b.out" && ! grep -Eq "$half" "$work/b.out" ||
    fail "round $round: circuit b printed another table: $(cat "$work/b.out")"
  round=$((round + 1))
done

# Nothing the programs wrote under names of their own is left, nor a lock.
[ -z "$(data_files '$IBIS2$*')" ] || fail "simulation files left: $(data_files '$IBIS2$*')"
[ -z "$(data_files '*.lock')" ] || fail "lock files left: $(data_files '*.lock')"
[ -z "$(find "$work/a" "$work/b" -name '*.tmp')" ] || fail "temporary files left beside the models"
echo "programs_at_once: $rounds rounds passed"
