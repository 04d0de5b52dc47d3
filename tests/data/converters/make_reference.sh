#!/bin/sh
# Makes the reference of the four-bit D/A converter with ngspice's XSPICE models (Debian
# package "ngspice"), an independent simulator. XSPICE's dac_bridge converts one bit, so
# dac_ramp.cir weighs four of them (5 V x 2^j / 16, linear over 10 ns) and adds them; the
# codes come from d_source (dac_ramp_source.txt, the same times as the STIM of dac_ramp.ckt).
#   dac_ramp.ref: time, V(OUT) of every ngspice time point
#   usage: ./make_reference.sh     (ngspice 39 made the stored file)
set -e
cd "$(dirname "$0")"
rm -f dac_ramp.ref
ngspice -b dac_ramp.cir > /dev/null 2>&1 || test -s dac_ramp.ref
awk '{ print $1, $2 }' dac_ramp.ref > /tmp/dac_ramp.ref && mv /tmp/dac_ramp.ref dac_ramp.ref
