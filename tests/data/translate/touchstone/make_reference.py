#!/usr/bin/python3
"""Touchstone fixtures and reference values, computed with numpy from closed forms.

Run from this folder:  /usr/bin/python3 make_reference.py

The RLC two-port: a shunt RA = 200 ohm at port 1, a series R = 10 ohm + L = 1 uH from
port 1 to port 2, a shunt C = 1 nF parallel RP = 1 kohm at port 2 (both ports' minus
pins grounded). Its admittance matrix at w:
  ys = 1 / (R + j w L), Y = [[1/RA + ys, -ys], [-ys, j w C + 1/RP + ys]].
The other kinds come from Y by routes of their own (Z = Y^-1, S from Z, H and ABCD from
Z, G = H^-1), so they check the program's conversions rather than restate them.
Files:
  rlc_<kind>_<format>.s2p  the network in one kind and number format (51 points,
                           1 kHz to 100 MHz, ten a decade; units vary by file)
  rlc_params.ref           per frequency: f, then the real and imaginary parts of the
                           S, Y, Z, H, G matrices (row order 11 12 21 22)
  attenuator_6db.s2p       a matched 6 dB pi attenuator (S11 = S22 = 0, S21 = S12 = 0.5)
"""
import numpy as np

R0 = 50.0
RA, R, L, C, RP = 200.0, 10.0, 1e-6, 1e-9, 1e3
freqs = [1e3 * 10 ** (k / 10) for k in range(51)]


def y_matrix(f):
    w = 2 * np.pi * f
    ys = 1 / (R + 1j * w * L)
    return np.array([[1 / RA + ys, -ys], [-ys, 1j * w * C + 1 / RP + ys]])


def kinds(f):
    y = y_matrix(f)
    z = np.linalg.inv(y)
    i = np.eye(2)
    s = (z - R0 * i) @ np.linalg.inv(z + R0 * i)
    dz = z[0, 0] * z[1, 1] - z[0, 1] * z[1, 0]
    h = np.array([[dz / z[1, 1], z[0, 1] / z[1, 1]], [-z[1, 0] / z[1, 1], 1 / z[1, 1]]])
    g = np.linalg.inv(h)
    a = np.array([[z[0, 0] / z[1, 0], dz / z[1, 0]], [1 / z[1, 0], z[1, 1] / z[1, 0]]])
    return {"S": s, "Y": y, "Z": z, "H": h, "G": g, "A": a}


def pair(v, fmt):
    if fmt == "RI":
        return v.real, v.imag
    mag, ang = abs(v), np.degrees(np.angle(v))
    return (20 * np.log10(mag) if fmt == "DB" else mag), ang


def write_s2p(name, unit, factor, kind, fmt, matrices):
    with open(name, "w") as out:
        out.write("! RLC two-port (make_reference.py)\n")
        out.write("# %s %s %s R 50\n" % (unit, kind, fmt))
        for f, m in zip(freqs, matrices):
            cells = [m[0, 0], m[1, 0], m[0, 1], m[1, 1]]  # 11 21 12 22
            out.write("%.17g " % (f / factor) + "  ".join("%.17g %.17g" % pair(v, fmt) for v in cells) + "\n")


table = [kinds(f) for f in freqs]
for kind, fmt, unit, factor in [("S", "RI", "MHz", 1e6), ("S", "MA", "GHz", 1e9), ("S", "DB", "Hz", 1.0),
                                ("Y", "RI", "KHz", 1e3), ("Z", "MA", "MHz", 1e6), ("H", "DB", "GHz", 1e9),
                                ("G", "RI", "Hz", 1.0), ("A", "MA", "KHz", 1e3)]:
    write_s2p("rlc_%s_%s.s2p" % (kind.lower(), fmt.lower()), unit, factor, kind, fmt, [t[kind] for t in table])

with open("rlc_params.ref", "w") as out:
    out.write("! f, then re/im of S, Y, Z, H, G (11 12 21 22 each)\n")
    for f, t in zip(freqs, table):
        row = ["%.17g" % f]
        for kind in "SYZHG":
            for v in t[kind].flatten():
                row += ["%.17g" % v.real, "%.17g" % v.imag]
        out.write(" ".join(row) + "\n")

with open("attenuator_6db.s2p", "w") as out:
    out.write("! matched 6 dB attenuator\n# Hz S DB R 50\n")
    for f in (1.0, 1e3, 1e6, 1e9):
        out.write("%g -500 0 -6.0205999132796239 0 -6.0205999132796239 0 -500 0\n" % f)
