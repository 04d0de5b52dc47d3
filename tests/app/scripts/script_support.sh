# What the program-level scripts share (sourced): a fresh user folder, the program without
# a display, failing with a message, and waiting for an event with a generous guard
# (never a fixed time: each wait ends as soon as its condition holds).
set -u

program=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUASIVOLT_HOME="$work/home"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_for SECONDS COMMAND...: polls the command until it succeeds; fails after the guard.
wait_for() {
  guard=$1
  shift
  polls=$((guard * 20))
  while ! "$@"; do
    polls=$((polls - 1))
    [ $polls -gt 0 ] || return 1
    sleep 0.05
  done
}

# The process ids whose parent is $1 (the kernel's list of the children its main thread
# started, else a look at every process's parent).
children_of() {
  if [ -r "/proc/$1/task/$1/children" ]; then
    tr ' ' '\n' < "/proc/$1/task/$1/children" | grep .
    return 0
  fi
  awk -v parent="$1" '/^PPid:/ && $2 == parent { split(FILENAME, part, "/"); print part[3] }' \
    /proc/[0-9]*/status 2>/dev/null
}

count_children_at_least() {  # pid, count
  [ "$(children_of "$1" | wc -l)" -ge "$2" ]
}

# Whether the process runs (a zombie waiting for its reaping has ended its work).
running() {
  [ -r "/proc/$1/stat" ] || return 1
  state=$(sed 's/^[0-9]* (.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

not_running() { ! running "$1"; }

# Files of the data folder whose names match a pattern (find -name form); none: no output.
data_files() { find "$QUASIVOLT_HOME/data" -maxdepth 1 -name "$1" 2>/dev/null; }
