#!/bin/sh
# Reference numbers of the macro export test (tests/app/spice_export_macro_test.cpp): the
# stored SPICE3 export of the schematic that calls the divider macro twice, run unchanged
# by ngspice, which writes the transient's first point (the operating point) into an
# ASCII raw file; only that point is kept. Run from this folder:
# sh make_macro_export_reference.sh
set -e
SPICE_ASCIIRAWFILE=1 ngspice -b -r twocalls.full twocalls_SPICE3.ckt > /dev/null 2>&1
/usr/bin/python3 - twocalls.full twocalls_SPICE3.raw <<'PY'
import sys
lines = open(sys.argv[1]).read().split('\n')
out, i, count = [], 0, 0
while i < len(lines):
    line = lines[i]
    if line.startswith('No. Variables:'):
        count = int(line.split(':')[1])
    if line.startswith('No. Points:'):
        line = 'No. Points: 1'
    out.append(line)
    if line.startswith('Values:'):
        out.extend(lines[i + 1:i + 1 + count])
        break
    i += 1
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
PY
rm twocalls.full
