#!/usr/bin/python3
"""scikit-rf's reading of Touchstone files written by this program.

Run from this folder:  /usr/bin/python3 make_skrf_reference.py
(Debian package python3-scikit-rf; made with scikit-rf 0.15.4.)

The inputs skrf_rlc_ri.s2p, skrf_rlc_ma.s2p and skrf_rlc_db.s2p are the RLC two-port of
make_reference.py as the program's Touchstone writer writes it in S parameters (RI, MA
and DB); tests/translate/touchstone_skrf_test.cpp checks they are still what the writer
makes. scikit-rf reads each and gives its S, Y, Z and ABCD matrices.
Output skrf_params.ref, one line per file and frequency:
  file  f/Hz  then real and imaginary parts of S, Y, Z, ABCD (each 11 12 21 22)
"""
import numpy

# Debian 12's scikit-rf 0.15.4 still names numpy's removed alias np.complex (gone in
# numpy 1.24); it meant the builtin complex.
if not hasattr(numpy, "complex"):
    numpy.complex = complex
import skrf  # noqa: E402

FILES = ["skrf_rlc_ri.s2p", "skrf_rlc_ma.s2p", "skrf_rlc_db.s2p"]

with open("skrf_params.ref", "w") as out:
    out.write("! scikit-rf %s: file f S Y Z ABCD (re im, 11 12 21 22)\n" % skrf.__version__)
    for name in FILES:
        net = skrf.Network(name)
        for i, f in enumerate(net.f):
            cells = []
            for m in (net.s[i], net.y[i], net.z[i], net.a[i]):
                for v in (m[0, 0], m[0, 1], m[1, 0], m[1, 1]):
                    cells.append("%.17g %.17g" % (v.real, v.imag))
            out.write("%s %.17g %s\n" % (name, f, " ".join(cells)))
