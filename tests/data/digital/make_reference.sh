#!/bin/sh
# Makes the reference event lists of the digital networks in this folder with Icarus
# Verilog (Debian package "iverilog"), an independent simulator: NAME.v describes the same
# network as NAME.ckt with the same delays; its VCD dump becomes NAME.ref, one value change
# per line ("time-in-seconds node value"), by vcd_events.py.
#   usage: ./make_reference.sh     (Icarus Verilog 11.0 made the stored files)
set -e
cd "$(dirname "$0")"
for name in ripple_counter adder4 dff_timing tristate_bus inverter_chain; do
  iverilog -o "/tmp/$name.vvp" "$name.v"
  (cd /tmp && vvp -n "$name.vvp" > /dev/null)
  /usr/bin/python3 vcd_events.py "/tmp/$name.vcd" > "$name.ref"
done
# The printed rows of the two-bit counter: $strobe's states at every print time
# ("time-in-ns CLK Q0 Q1"), as they stand after the changes at that time.
iverilog -o /tmp/ripple_counter_rows.vvp ripple_counter_rows.v
(cd /tmp && vvp -n ripple_counter_rows.vvp) | grep '^[0-9]' > ripple_counter_rows.ref
