# Shared by the whole-process benchmark scripts (sourced, not run): the caller defines
# two functions, `ours` and `theirs`, that each run one program once, then calls
#   compare_medians RUNS WORKDIR
# which runs them in turn RUNS times (so that a busy machine slows both alike) and prints
# the median wall time of each and their ratio (ours / theirs), then the same for CPU time.

# Wall time in seconds of one run of a command.
seconds() {
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { sort -g "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

# ngspice in batch mode on one netlist. Its BSIM3 and BSIM4 loads run on OpenMP threads, as
# many as its variable num_threads says: 2 unless set. NGSPICE_THREADS=n sets it through a
# .spiceinit in a folder of its own, which ngspice reads from the folder it starts in (its
# other models run on one thread whatever the count). On a busy machine its waiting threads
# spin: with other work on every core its 2-thread runs take several times their idle CPU
# time, so compare CPU time against NGSPICE_THREADS=1 as well.
ngspice_batch() { (cd "$(ngspice_folder)" && ngspice -b "$@"); }

# The folder ngspice starts in: the caller's work folder ($work), or with NGSPICE_THREADS a
# folder in it whose .spiceinit sets the count.
ngspice_folder() {
  folder=${work:-$(pwd)}
  if [ -n "${NGSPICE_THREADS:-}" ]; then
    folder=$folder/ngspice_threads_$NGSPICE_THREADS
    mkdir -p "$folder"
    echo "set num_threads=$NGSPICE_THREADS" > "$folder/.spiceinit"
  fi
  echo "$folder"
}

# The thread counts of a comparison, printed before its figures.
thread_counts() {
  echo "threads: quasivolt ${QUASIVOLT_THREADS:-chosen by the program}, ngspice num_threads ${NGSPICE_THREADS:-2 (its default)}"
}

# This program's runs take a home folder of the comparison's own: with the user's, a run
# waits for any other run of a netlist of the same name (the data folder's lock file,
# named after the netlist), such as the same benchmark started elsewhere at the same time,
# and its wall time counts the wait.
private_home() { export QUASIVOLT_HOME="$1/home"; }

compare_medians() {
  private_home "$2"
  : > "$2/ours.times"
  : > "$2/theirs.times"
  : > "$2/ours.cpu"
  : > "$2/theirs.cpu"
  n=0
  while [ $n -lt "$1" ]; do
    timed ours "$2/ours.times" "$2/ours.cpu"
    timed theirs "$2/theirs.times" "$2/theirs.cpu"
    n=$((n + 1))
  done
  thread_counts
  ours_median=$(median "$2/ours.times")
  theirs_median=$(median "$2/theirs.times")
  echo "quasivolt median: $ours_median s"
  echo "ngspice   median: $theirs_median s"
  echo "ratio (quasivolt / ngspice): $(echo "$ours_median / $theirs_median" | bc -l | cut -c1-6)"
  # CPU time (user + system, every thread) is steadier than wall time on a busy machine,
  # but counts a program's second thread as well.
  ours_cpu=$(median "$2/ours.cpu")
  theirs_cpu=$(median "$2/theirs.cpu")
  echo "CPU medians: quasivolt $ours_cpu s, ngspice $theirs_cpu s, ratio $(echo "$ours_cpu / $theirs_cpu" | bc -l | cut -c1-6)"
}

# One run of a shell function: its wall seconds appended to the first file, its CPU seconds
# (user + system of the shell's finished children, read before and after) to the second.
timed() {
  times > "$3.before"
  start=$(date +%s.%N)
  "$1" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  times > "$3.after"
  echo "$end - $start" | bc -l >> "$2"
  echo "$(children_cpu "$3.after") - $(children_cpu "$3.before")" | bc -l >> "$3"
}

# The children's user + system seconds in a saved output of the shell's `times`.
children_cpu() {
  sed -n 2p "$1" | awk '{
    total = 0
    for (i = 1; i <= 2; i++) {
      split($i, p, "m")
      sub("s", "", p[2])
      total += p[1] * 60 + p[2]
    }
    printf "%.3f\n", total
  }'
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

# The peak resident memory (GNU time's maximum resident set size) of one run of each of two
# commands: peak_memory WORKDIR "OUR COMMAND" "THEIR COMMAND".
peak_memory() {
  if [ ! -x /usr/bin/time ]; then
    echo "peak memory: /usr/bin/time (Debian package \"time\") is not installed"
    return 0
  fi
  private_home "$1"
  /usr/bin/time -f %M -o "$1/ours.peak" sh -c "$2" > /dev/null 2>&1 || true
  /usr/bin/time -f %M -o "$1/theirs.peak" sh -c "$3" > /dev/null 2>&1 || true
  echo "peak memory: quasivolt $(awk '{ printf "%.1f", $1 / 1024 }' "$1/ours.peak") MB," \
    "ngspice $(awk '{ printf "%.1f", $1 / 1024 }' "$1/theirs.peak") MB"
}

# The .MODEL statements of a netlist file, their continuation lines included.
model_statements() {
  awk '/^\.MODEL/ { on = 1 } on && !/^(\.MODEL|\+)/ { on = 0 } on' "$1"
}

# The end of a transient benchmark: with NETLIST_ONLY=folder the work folder's netlists go
# there and nothing runs (bench/ring_period_accuracy.sh, bench/time_loop_counts.sh);
# otherwise this program (/T) and ngspice run in turn RUNS times (compare_medians), then
# once each for their peak memory unless PEAK=no.
#   transient_against_ngspice PROGRAM RUNS WORKDIR NETLIST [NGSPICE_NETLIST]
transient_against_ngspice() {
  if [ -n "${NETLIST_ONLY:-}" ]; then cp "$3"/*.cir "$NETLIST_ONLY"/; exit 0; fi
  bench_program=$1
  bench_ours=$4
  bench_theirs=${5:-$4}
  ours() { "$bench_program" "$bench_ours" /T; }
  theirs() { ngspice_batch "$bench_theirs"; }
  compare_medians "$2" "$3"
  [ "${PEAK:-yes}" = no ] || peak_memory "$3" "\"$bench_program\" \"$bench_ours\" /T" "cd \"$(ngspice_folder)\" && ngspice -b \"$bench_theirs\""
}
