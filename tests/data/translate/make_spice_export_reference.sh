#!/bin/sh
# Reference numbers of the SPICE text export test (tests/app/spice_export_program_test.cpp):
# the stored exports of the amplifier schematic, each run unchanged by ngspice, which
# writes every node's AC response and, as the transient's first point, its operating
# point into an ASCII raw file; only that first transient point is kept. Run from this
# folder: sh make_spice_export_reference.sh
set -e
for dialect in PSPICE SPICE3; do
  SPICE_ASCIIRAWFILE=1 ngspice -b -r amplifier_$dialect.full amplifier_$dialect.ckt > /dev/null 2>&1
  /usr/bin/python3 - amplifier_$dialect.full amplifier_$dialect.raw <<'PY'
import sys
lines = open(sys.argv[1]).read().split('\n')
out, i = [], 0
while i < len(lines):
    line = lines[i]
    if line.startswith('Plotname:'):
        transient = 'Transient' in line
    if line.startswith('No. Variables:'):
        count = int(line.split(':')[1])
    if line.startswith('No. Points:') and transient:
        line = 'No. Points: 1'
    out.append(line)
    if line.startswith('Values:') and transient:
        out.extend(lines[i + 1:i + 1 + count])
        i += 1
        while i < len(lines) and not lines[i].startswith('Title:'):
            i += 1
        continue
    i += 1
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
PY
  rm amplifier_$dialect.full
done
