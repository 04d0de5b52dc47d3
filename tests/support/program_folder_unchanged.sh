#!/bin/sh
# A user's runs leave the program's data folder byte for byte as installed: the examples'
# batch list, a circuit whose diode model comes from the shipped model library, and a
# start of the windows (offscreen) on the example schematic, each with a fresh user folder.
#   program_folder_unchanged.sh PROGRAM SHARE_DIR SOURCE_DIR [windows]
set -eu
program=$1
share=$2
source=$3
windows=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
guard="$source/tests/support/share_guard.sh"
sh "$guard" fingerprint "$share" "$work/before"

export QUASIVOLT_HOME="$work/home1"
(cd "$source" && examples/run-examples "$program" examples/examples.lst > "$work/examples.txt")

export QUASIVOLT_HOME="$work/home2"
mkdir -p "$QUASIVOLT_HOME"
printf 'Rectifier\nV1 IN 0 SIN(0 5 1K)\nD1 IN OUT GENERIC_D\nR1 OUT 0 1K\n.TRAN 10U 2M\n.PRINT TRAN V(OUT)\n.END\n' \
  > "$work/rectifier.cir"
"$program" "$work/rectifier.cir" /T > "$work/rectifier.txt"
grep -q "V(OUT)" "$work/rectifier.txt" || { echo "the rectifier did not run:" >&2; cat "$work/rectifier.txt" >&2; exit 1; }

if [ "$windows" = windows ]; then
  export QUASIVOLT_HOME="$work/home3"
  QT_QPA_PLATFORM=offscreen "$program" "$source/examples/ce_amplifier.cir" --exit-when-idle \
    --screenshot="$work/window.png" > /dev/null
  [ -s "$work/window.png" ] || { echo "the windows did not start" >&2; exit 1; }
fi

sh "$guard" fingerprint "$share" "$work/after"
if ! diff -u "$work/before" "$work/after"; then
  echo "program runs changed the program's data folder $share (lines above)" >&2
  exit 1
fi
