#!/usr/bin/python3
"""ngspice's AC analysis of the filter designer's generated circuits.

The netlists cheb5_*.ckt are written by tests/filter/circuit_response_test.cpp (run it
once with QV_WRITE_FILTER_NETLISTS=1 to rewrite them). Each netlist's ".PRINT AC VDB(n)"
names the output node; this script runs

    SPICE_ASCIIRAWFILE=1 ngspice -b -r <netlist>.raw <netlist>.ckt      (ngspice-39)

and writes "<frequency> <dB of the output node>" lines into <netlist>.ngspice.txt from the
raw file's complex values, in full precision (ngspice's printed table has six digits).
"""
import math
import os
import re
import subprocess
import tempfile

NETLISTS = ["cheb5_sallen_key", "cheb5_ladder"]


def read_raw(path):
    with open(path) as f:
        lines = f.read().split("\n")
    names, at = [], 0
    while not lines[at].startswith("Variables:"):
        at += 1
    at += 1
    while not lines[at].startswith("Values:"):
        names.append(lines[at].split()[1])
        at += 1
    at += 1
    rows, current = [], []
    for line in lines[at:]:
        fields = line.split()
        if not fields:
            continue
        value = fields[-1]
        re_part, im_part = (float(v) for v in value.split(","))
        current.append(complex(re_part, im_part))
        if len(current) == len(names):
            rows.append(dict(zip(names, current)))
            current = []
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name in NETLISTS:
        netlist = os.path.join(here, name + ".ckt")
        with open(netlist) as f:
            node = re.search(r"\.PRINT AC VDB\((\w+)\)", f.read()).group(1)
        with tempfile.TemporaryDirectory() as folder:
            raw = os.path.join(folder, name + ".raw")
            environment = dict(os.environ, SPICE_ASCIIRAWFILE="1")
            subprocess.run(["ngspice", "-b", "-r", raw, netlist], env=environment, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            rows = read_raw(raw)
        with open(os.path.join(here, name + ".ngspice.txt"), "w") as out:
            for row in rows:
                out.write("%.17g %.17g\n" % (row["frequency"].real, 20 * math.log10(abs(row["v(%s)" % node]))))


if __name__ == "__main__":
    main()
