# Shared by the whole-process benchmark scripts (sourced, not run): the caller defines
# two functions, `ours` and `theirs`, that each run one program once, then calls
#   compare_medians RUNS WORKDIR
# which runs them in turn RUNS times (so that a busy machine slows both alike) and prints
# the median wall time of each and their ratio (ours / theirs).

# Wall time in seconds of one run of a command.
seconds() {
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { sort -g "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

compare_medians() {
  : > "$2/ours.times"
  : > "$2/theirs.times"
  n=0
  while [ $n -lt "$1" ]; do
    seconds ours >> "$2/ours.times"
    seconds theirs >> "$2/theirs.times"
    n=$((n + 1))
  done
  ours_median=$(median "$2/ours.times")
  theirs_median=$(median "$2/theirs.times")
  echo "quasivolt median: $ours_median s"
  echo "ngspice   median: $theirs_median s"
  echo "ratio (quasivolt / ngspice): $(echo "$ours_median / $theirs_median" | bc -l | cut -c1-6)"
}
