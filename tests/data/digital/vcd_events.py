#!/usr/bin/python3
"""Turns an Icarus Verilog VCD file into the event list the digital tests compare with:
one line per value change, "time-in-seconds signal value" (value 0, 1, X or Z), in time
order, the signals named as the netlist names its nodes (upper case)."""
import sys


def main(path):
    scale = 1e-9
    names = {}
    events = []
    now = 0
    with open(path) as f:
        tokens = f.read().split()
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t == "$timescale":
            unit = tokens[i + 1]
            number = ''.join(c for c in unit if c.isdigit())
            suffix = unit[len(number):]
            scale = int(number) * {"s": 1, "ms": 1e-3, "us": 1e-6, "ns": 1e-9, "ps": 1e-12, "fs": 1e-15}[suffix]
            while tokens[i] != "$end":
                i += 1
        elif t == "$var":
            code, name = tokens[i + 3], tokens[i + 4]
            names[code] = name.upper()
            while tokens[i] != "$end":
                i += 1
        elif t.startswith("#"):
            now = int(t[1:])
        elif t[0] in "01xzXZ" and t[1:] in names:
            events.append((now * scale, names[t[1:]], t[0].upper()))
        i += 1
    for time, name, value in events:
        print("%.12g %s %s" % (time, name, value))


main(sys.argv[1])
