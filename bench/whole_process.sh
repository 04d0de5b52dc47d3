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

# A 101-stage CMOS ring oscillator: write_ring TITLE SUPPLY MODELS TRAN FILE writes the
# netlist (NMOS model NM, PMOS model PM, the .MODEL lines in the text MODELS, the .TRAN
# line TRAN) into FILE; a short supply pulse of SUPPLY volts starts the ring.
write_ring() {
  {
    echo "$1"
    echo "VSUP VDD 0 PULSE(0 $2 0 1N 1N 1 2)"
    i=1
    while [ $i -le 101 ]; do
      next=$((i % 101 + 1))
      echo "M${i}P $next $i VDD VDD PM L=1U W=4U"
      echo "M${i}N $next $i 0 0 NM L=1U W=2U"
      i=$((i + 1))
    done
    echo "$3"
    echo "$4"
    echo ".PRINT TRAN V(1) V(51)"
    echo ".END"
  } > "$5"
}
