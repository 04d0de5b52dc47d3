#!/bin/sh
# Makes the reference event list of start_values.ckt's digital network with Icarus Verilog
# (Debian package "iverilog"), an independent simulator: start_values.v is the same network;
# its VCD dump becomes start_values.ref, one value change per line ("time-in-seconds node
# value"), by ../digital/vcd_events.py. The lines at time 0 are the values the run starts
# with.
#   usage: ./make_reference.sh     (Icarus Verilog 11.0 made the stored file)
set -e
cd "$(dirname "$0")"
iverilog -o /tmp/start_values.vvp start_values.v
(cd /tmp && vvp -n start_values.vvp > /dev/null)
/usr/bin/python3 ../digital/vcd_events.py /tmp/start_values.vcd > start_values.ref
