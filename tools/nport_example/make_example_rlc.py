#!/usr/bin/python3
"""Writes the program's example two-port, data/library/example_rlc.s2p, from its closed form.

Run from this folder:  /usr/bin/python3 make_example_rlc.py

The network: a series R = 10 ohm and L = 1 uH from port 1 to port 2 and a shunt C = 1 nF
at port 2 (both ports' minus pins on one ground), an RLC low-pass. Its admittance matrix
at w:  ys = 1 / (R + j w L),  Y = [[ys, -ys], [-ys, j w C + ys]];  Z = Y^-1 and
S = (Z - R0) (Z + R0)^-1 with R0 = 50 ohm. 51 points from 1 kHz to 100 MHz, ten a
decade, as S parameters in real and imaginary parts, in the 2-port order 11 21 12 22.
"""
import cmath
import math

R0, R, L, C = 50.0, 10.0, 1e-6, 1e-9


def inverse(m):
    a, b, c, d = m[0][0], m[0][1], m[1][0], m[1][1]
    det = a * d - b * c
    return [[d / det, -b / det], [-c / det, a / det]]


def product(p, q):
    return [[sum(p[i][k] * q[k][j] for k in range(2)) for j in range(2)] for i in range(2)]


def s_matrix(f):
    w = 2 * math.pi * f
    ys = 1 / complex(R, w * L)
    y = [[ys, -ys], [-ys, complex(0, w * C) + ys]]
    z = inverse(y)
    minus = [[z[i][j] - (R0 if i == j else 0) for j in range(2)] for i in range(2)]
    plus = [[z[i][j] + (R0 if i == j else 0) for j in range(2)] for i in range(2)]
    return product(minus, inverse(plus))


with open("../../data/library/example_rlc.s2p", "w") as out:
    out.write("! The program's example two-port: series 10 ohm and 1 uH from port 1 to port 2,\n")
    out.write("! 1 nF from port 2 to ground (tools/nport_example/make_example_rlc.py)\n")
    out.write("# Hz S RI R 50\n")
    for k in range(51):
        f = 1e3 * 10 ** (k / 10)
        s = s_matrix(f)
        cells = [s[0][0], s[1][0], s[0][1], s[1][1]]
        out.write("%.10g " % f + "  ".join("%.12g %.12g" % (v.real, v.imag) for v in cells) + "\n")
