#!/bin/sh
# Makes the reference event lists of the library's counters, multiplexers, decoder and
# shift register with Icarus Verilog (Debian package "iverilog"), an independent simulator:
# NAME.v writes the same gates with the same delays as the subcircuits of NOM.LIB that
# NAME.ckt calls; its VCD dump becomes NAME.ref, one value change per line
# ("time-in-seconds node value"), by ../digital/vcd_events.py.
#   usage: ./make_reference.sh     (Icarus Verilog 11.0 made the stored files)
set -e
cd "$(dirname "$0")"
for name in sequential combinational; do
  iverilog -o "/tmp/$name.vvp" "$name.v"
  (cd /tmp && vvp -n "$name.vvp" > /dev/null)
  /usr/bin/python3 ../digital/vcd_events.py "/tmp/$name.vcd" > "$name.ref"
  rm -f "/tmp/$name.vvp" "/tmp/$name.vcd"
done
