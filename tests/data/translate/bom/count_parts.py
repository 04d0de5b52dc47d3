#!/usr/bin/env python3
"""Independent count of the parts of a circuit file for the bill-of-materials test.

Reads the [compdef], [Comp] and [Attr] sections of each circuit file named on the command
line, leaves out the connection-only parts (Ground), groups the parts by electrical type,
value (ignoring case), COST text and POWER text, and writes one CSV row per group:
file, type, value, quantity, unit power, total power, unit cost, total cost, parts
(names joined by "," in file order). A last row per file holds the totals.

Run from the repository root:
  python3 tests/data/translate/bom/count_parts.py examples/rc_schematic.cir \
      tests/data/translate/bom/costed_parts.cir > tests/data/translate/bom/part_counts.csv
"""
import csv
import os
import sys

CONNECTION_ONLY = {"GROUND", "SHORT", "JUMPER", "TIE"}


def read_parts(path):
    definitions = {}
    parts = []
    section = None
    current = None
    compdef_name = None
    with open(path, newline="") as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            if line.startswith("["):
                section = line.strip("[]").lower()
                if section == "comp":
                    current = {"name": None, "attrs": {}}
                    parts.append(current)
                elif section != "attr":
                    current = None
                continue
            if "=" not in line:
                continue
            key, value = line.split("=", 1)
            if section == "compdef":
                if key == "Name":
                    compdef_name = value
                elif key == "Definition":
                    definitions[compdef_name] = value
            elif section == "comp" and key == "Name" and current is not None:
                current["name"] = value
            elif section == "attr" and key == "ONV" and current is not None:
                fields = value.split(",", 3)
                current["attrs"][fields[2].upper()] = fields[3]
    result = []
    for p in parts:
        kind = definitions.get(p["name"], p["name"])
        if kind.upper() in CONNECTION_ONLY:
            continue
        result.append((kind, p["attrs"]))
    return result


def number(text):
    try:
        return float(text)
    except ValueError:
        return 0.0


def main():
    out = csv.writer(sys.stdout, lineterminator="\n")
    for path in sys.argv[1:]:
        groups = []
        for kind, attrs in read_parts(path):
            key = (kind, attrs.get("VALUE", "").upper(), attrs.get("COST", ""), attrs.get("POWER", ""))
            for g in groups:
                if g["key"] == key:
                    break
            else:
                g = {"key": key, "value": attrs.get("VALUE", ""), "names": []}
                groups.append(g)
            g["names"].append(attrs.get("PART", ""))
        name = os.path.basename(path)
        total_qty = total_power = total_cost = 0
        for g in groups:
            kind, _, cost, power = g["key"]
            qty = len(g["names"])
            total_qty += qty
            total_power += qty * number(power)
            total_cost += qty * number(cost)
            out.writerow([name, kind, g["value"], qty, number(power), qty * number(power), number(cost),
                          qty * number(cost), ",".join(g["names"])])
        out.writerow([name, "Total", "", total_qty, "", total_power, "", total_cost, ""])


if __name__ == "__main__":
    main()
