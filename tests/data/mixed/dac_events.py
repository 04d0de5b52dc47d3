#!/usr/bin/env python3
"""Turns ngspice's wrdata columns of digital nodes seen through dac_bridges into an event
list, one change per line: time-in-seconds node value. Each change's time is where the
bridge's output crosses half the 5 V swing (ngspice puts time points at the start and end
of every output ramp, so the crossing between them is exact)."""
import sys

names = sys.argv[2:]
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
for k, name in enumerate(names):
    col = 2 * k + 1
    print("0 %s %d" % (name, rows[0][col] > 2.5))
    for a, b in zip(rows, rows[1:]):
        if (a[col] > 2.5) != (b[col] > 2.5):
            t = a[0] + (2.5 - a[col]) * (b[0] - a[0]) / (b[col] - a[col])
            print("%.9e %s %d" % (t, name, b[col] > 2.5))
