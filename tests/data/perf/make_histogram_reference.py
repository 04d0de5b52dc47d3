#!/usr/bin/env python3
"""Bin counts of the Monte Carlo histogram reference, made by numpy.

mc_values.txt holds the 1000 run values of High_Y(V(OUT),1) of the toleranced divider
(tests/perf/ui/derived_windows_test.cpp, .MC 1000 GAUSS SEED=3), one per line, written by
that test with QV_WRITE_REFERENCE=1; mc_edges.txt holds the histogram's range and bin
count "low high n". This script writes mc_numpy_counts.txt: numpy.histogram of the values
over n equal bins from low to high, one count per line.

Command: /usr/bin/python3 tests/data/perf/make_histogram_reference.py
"""
import pathlib

import numpy

here = pathlib.Path(__file__).parent
values = numpy.loadtxt(here / "mc_values.txt")
low, high, n = numpy.loadtxt(here / "mc_edges.txt")
counts, _ = numpy.histogram(values, bins=int(n), range=(low, high))
(here / "mc_numpy_counts.txt").write_text("".join(f"{c}\n" for c in counts))
