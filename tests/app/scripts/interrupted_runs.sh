#!/bin/sh
# The program ended by a signal, as a job controller (kill PID), an IDE's stop button or
# Ctrl+C ends it: the Monte Carlo case workers it started end with it (they went on
# computing, reparented to init), and the files it was writing under temporary names are
# gone (an IBIS translation left its simulation file and a cut model file).
#   usage: interrupted_runs.sh PROGRAM TEST_DATA_FOLDER
. "$(dirname "$0")/script_support.sh"

# A Monte Carlo run of an RC ladder with more cases than the test waits for.
{
  echo "Monte Carlo of an RC ladder"
  echo "V1 N0 0 PULSE(0 1 0 1N 1N 1 2)"
  i=1
  while [ $i -le 40 ]; do
    echo "R$i N$((i - 1)) N$i RM 1K"
    echo "C$i N$i 0 1N"
    i=$((i + 1))
  done
  echo ".MODEL RM RES(R=1 DEV=5%)"
  echo ".MC 30000 UNIFORM SEED=1"
  echo ".TRAN 10N 20U"
  echo ".PRINT TRAN V(N40)"
  echo ".END"
} > "$work/ladder.ckt"

# The run starts with the signal's default action (a shell leaves SIGINT ignored in the
# programs it starts in the background, which would hide what Ctrl+C does).
for signal in TERM INT; do
  QUASIVOLT_THREADS=4 env --default-signal=INT,TERM "$program" "$work/ladder.ckt" /T > "$work/ladder.out" 2>&1 &
  pid=$!
  wait_for 120 count_children_at_least $pid 4 || fail "SIG$signal: no four case workers: $(tail -5 "$work/ladder.out")"
  workers=$(children_of $pid)
  kill -$signal $pid
  wait $pid
  status=$?
  [ $status -gt 128 ] || fail "SIG$signal: the program ended with status $status instead of by the signal"
  for worker in $workers; do
    wait_for 60 not_running "$worker" || fail "SIG$signal: case worker $worker goes on after its parent ended"
  done
done
[ -z "$(data_files '*.lock')" ] || fail "an interrupted run left its lock: $(data_files '*.lock')"

# An IBIS translation interrupted while its coefficient runs go on: a list that translates
# the buffer over and over, stopped once a simulation file shows the runs going.
mkdir -p "$work/ibis"
cp "$data/translate/ibis_spice/buffer.ibs" "$work/ibis/buffer.ibs"
printf 'LABEL again\nbuffer.ibs\nGOTO again\n' > "$work/ibis/loop.lst"
for signal in INT TERM; do
  env --default-signal=INT,TERM "$program" "@$work/ibis/loop.lst" > "$work/ibis.out" 2>&1 &
  pid=$!
  simulating() { [ -n "$(data_files '$IBIS2$*')" ]; }
  wait_for 120 simulating || fail "SIG$signal: the translation never ran its coefficient solver: $(cat "$work/ibis.out")"
  kill -$signal $pid
  wait $pid
  status=$?
  [ $status -gt 128 ] || fail "SIG$signal: the translation ended with status $status instead of by the signal"
  [ -z "$(data_files '$IBIS2$*')" ] || fail "SIG$signal: simulation files left: $(data_files '$IBIS2$*')"
  [ -z "$(find "$work/ibis" -name '*.tmp')" ] || fail "SIG$signal: temporary files left beside the models"
  [ -z "$(data_files '*.lock')" ] || fail "SIG$signal: lock files left: $(data_files '*.lock')"
  # A model file there is a whole one from an earlier round.
  if [ -f "$work/ibis/buffer.lib" ]; then
    tail -n 1 "$work/ibis/buffer.lib" | grep -q '^\.END$' || fail "SIG$signal: a cut model file"
  fi
done
echo "interrupted_runs: passed"
