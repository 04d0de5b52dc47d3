#!/usr/bin/env python3
"""Writes an expected check log from a hand-made list of findings.

Each finding is written as the check log lays it out: the severity, the line number
right-aligned in four columns for findings tied to a line, and the text on an indented
second line when its length lies in the range of its form (errors with a line 60 to 75,
errors without 72 to 75, warnings with a line 58 to 75, warnings without 70 to 75).
The findings themselves are read off the IBIS file by hand; see the .findings files.

    python3 expected_log.py FINDINGS > LOG
    python3 expected_log.py --no-warnings FINDINGS > LOG   (Show Warnings off)

A findings file holds one finding per line, "E <line> text", "E - text", "W <line> text",
"W - text" or "B - text"; "\\n" in a text stands for a line feed. The line "SUMMARY" ends
the list; lines starting with '#' are notes.
"""
import sys

def layout(kind, line, text):
    n = len(text)
    if kind == "B":
        return f"PROGRAM BUG - {text}\n" if line is None else f"PROGRAM BUG (line {line:4d}) - {text}\n"
    word = "ERROR" if kind == "E" else "WARNING"
    if line is None:
        low = 72 if kind == "E" else 70
        head = f"{word} -"
    else:
        low = 60 if kind == "E" else 58
        head = f"{word} (line {line:4d}) -"
    if low <= n <= 75:
        return f"{head}\n    {text}\n"
    return f"{head} {text}\n"

def main(path, warnings=True):
    out = ["QVIBIS V1.0\n"]
    counts = {"B": 0, "E": 0, "W": 0}
    for raw in open(path, encoding="ascii"):
        raw = raw.rstrip("\n")
        if not raw or raw.startswith("#"):
            continue
        if raw == "SUMMARY":
            break
        kind, where, text = raw.split(" ", 2)
        text = text.replace("\\n", "\n")
        if kind == "W" and not warnings:
            continue
        counts[kind] += 1
        out.append(layout(kind, None if where == "-" else int(where), text))
    if any(counts.values()):
        out.append("\n")
    if counts["B"]:
        out.append(f"Bugs    : {counts['B']}\n")
    out.append(f"Errors  : {counts['E']}\n")
    if counts["W"]:
        out.append(f"Warnings: {counts['W']}\n")
    out.append("\nFile %s\n" % ("Failed" if counts["B"] or counts["E"] else "Passed"))
    sys.stdout.write("".join(out))

if __name__ == "__main__":
    if sys.argv[1] == "--no-warnings":
        main(sys.argv[2], False)
    else:
        main(sys.argv[1])
