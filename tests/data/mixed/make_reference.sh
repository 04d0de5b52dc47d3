#!/bin/sh
# Makes the references of the mixed analog/digital circuits in this folder with ngspice's
# XSPICE digital and bridge models (Debian package "ngspice"), an independent simulator:
# NAME.cir describes the same circuit as NAME.ckt (d_inverter / d_dff for the digital
# parts, adc_bridge at 2.5 V and dac_bridge 0..5 V for the interfaces).
#   ring.ref:    time, V(CAP), V(OUT) of every ngspice time point (wrdata columns)
#   counter.ref: the counter's changes (time-in-seconds node value), by dac_events.py
#   usage: ./make_reference.sh     (ngspice 39 made the stored files)
set -e
# ngspice -b ends with status 1 when the deck prints nothing; the files are checked instead.
cd "$(dirname "$0")"
rm -f ring.ref /tmp/counter_ngspice.txt
ngspice -b ring.cir > /dev/null 2>&1 || test -s ring.ref
awk '{ print $1, $2, $4 }' ring.ref > /tmp/ring.ref && mv /tmp/ring.ref ring.ref
ngspice -b counter.cir > /dev/null 2>&1 || test -s /tmp/counter_ngspice.txt
/usr/bin/python3 dac_events.py /tmp/counter_ngspice.txt Q0 Q1 Q2 Q3 | sort -g -s -k1,1 > counter.ref
