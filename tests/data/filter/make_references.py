#!/usr/bin/python3
"""Reference numbers of the filter designer's tests, computed with SciPy.

Run from this folder with /usr/bin/python3 (SciPy 1.10): it rewrites prototypes.txt,
orders.txt and chebyshev5_response.txt. The tests read the numbers only.

prototypes.txt: blocks "<response> <order> <ripple dB> <attenuation dB> <steepness>"
followed by "P <re> <im>" and "Z <re> <im>" lines: the analog prototype's poles and zeros
(reference frequency 1 rad/s) from butter/cheby1/cheby2/ellip/bessel with output='zpk'.
The elliptic prototype is given by order, ripple and steepness (stopband edge over the
passband edge); its attenuation comes from the degree equation and is handed to ellip,
whose own selectivity then equals the steepness.

orders.txt: "<type> <response> <f a> <f b> <f c> <ripple dB> <attenuation dB> <order>":
the orders of buttord/cheb1ord/cheb2ord/ellipord (analog) for the band edges (low-pass
and high-pass: passband edge, stopband edge, 0; bandpass and notch: centre, passband
width, stopband width). A Butterworth specification's ripple is 10 |log10 0.5| dB. For a
notch the same formulas run on the passband edges as given (SciPy's functions would move
them to lower the order; the designer keeps them).

chebyshev5_response.txt: "<frequency Hz> <gain dB>" of cheby1(5, 0.5 dB, 1 kHz) from
freqs: the design response of the 5th-order 0.5 dB Chebyshev low-pass at 1 kHz.
"""
import math

import numpy as np
from scipy import signal, special

BUTTERWORTH_RIPPLE = 10 * abs(math.log10(0.5))


def elliptic_attenuation(n, steepness, ripple):
    """The stopband attenuation of the order-n elliptic low-pass with this ripple whose
    stopband starts at the steepness (degree equation through the nomes)."""
    k = 1 / steepness
    q = math.exp(-math.pi * special.ellipk(1 - k * k) / special.ellipk(k * k))
    q1 = q ** n
    product = 1.0
    for m in range(1, 200):
        product *= ((1 + q1 ** (2 * m)) / (1 + q1 ** (2 * m - 1))) ** 4
    k1 = 4 * math.sqrt(q1) * product
    epsilon2 = 10 ** (ripple / 10) - 1
    return 10 * math.log10(1 + epsilon2 / (k1 * k1))


def write_block(out, name, order, ripple, attenuation, steepness, zeros, poles):
    out.write("%s %d %.17g %.17g %.17g\n" % (name, order, ripple, attenuation, steepness))
    for p in poles:
        out.write("P %.17g %.17g\n" % (p.real, p.imag))
    for z in zeros:
        out.write("Z %.17g %.17g\n" % (z.real, z.imag))


def prototypes():
    with open("prototypes.txt", "w") as out:
        for n in range(1, 51):
            z, p, _ = signal.butter(n, 1, analog=True, output="zpk")
            write_block(out, "butterworth", n, 0, 0, 0, z, p)
        for ripple in (0.01, 0.5, 1.0, 3.0):
            for n in range(1, 51):
                z, p, _ = signal.cheby1(n, ripple, 1, analog=True, output="zpk")
                write_block(out, "chebyshev", n, ripple, 0, 0, z, p)
        for attenuation in (20.0, 40.0, 80.0):
            for n in range(1, 51):
                z, p, _ = signal.cheby2(n, attenuation, 1, analog=True, output="zpk")
                write_block(out, "inverse_chebyshev", n, 0, attenuation, 0, z, p)
        for steepness, ripple in ((1.5, 0.5), (2.0, 1.0), (1.2, 0.1), (3.0, 3.0)):
            for n in range(1, 15):
                attenuation = elliptic_attenuation(n, steepness, ripple)
                z, p, _ = signal.ellip(n, ripple, attenuation, 1, analog=True, output="zpk")
                write_block(out, "elliptic", n, ripple, attenuation, steepness, z, p)
        for n in range(1, 11):
            z, p, _ = signal.bessel(n, 1, analog=True, norm="delay", output="zpk")
            write_block(out, "bessel", n, 0, 0, 0, z, p)


ORDER_FUNCTIONS = {
    "butterworth": lambda wp, ws, rp, rs: signal.buttord(wp, ws, rp, rs, analog=True)[0],
    "chebyshev": lambda wp, ws, rp, rs: signal.cheb1ord(wp, ws, rp, rs, analog=True)[0],
    "inverse_chebyshev": lambda wp, ws, rp, rs: signal.cheb2ord(wp, ws, rp, rs, analog=True)[0],
    "elliptic": lambda wp, ws, rp, rs: signal.ellipord(wp, ws, rp, rs, analog=True)[0],
}

# (type, a, b, c, ripple, attenuation): low-pass and high-pass (passband, stopband, 0),
# bandpass and notch (centre, passband width, stopband width).
ORDER_CASES = [
    ("lowpass", 1000, 2000, 0, 0.5, 20),
    ("lowpass", 1000, 2000, 0, 1.0, 40),
    ("lowpass", 1000, 1300, 0, 0.1, 60),
    ("lowpass", 50, 400, 0, 2.0, 70),
    ("lowpass", 1e6, 1.5e6, 0, 0.25, 45),
    ("lowpass", 3000, 3500, 0, 0.5, 80),
    ("highpass", 2000, 1000, 0, 0.5, 20),
    ("highpass", 2000, 1000, 0, 1.0, 40),
    ("highpass", 10000, 7000, 0, 0.2, 50),
    ("highpass", 300, 60, 0, 1.5, 65),
    ("bandpass", 1000, 100, 200, 0.5, 20),
    ("bandpass", 1000, 100, 300, 1.0, 40),
    ("bandpass", 10000, 2000, 5000, 0.1, 50),
    ("bandpass", 455e3, 10e3, 30e3, 0.5, 60),
    ("notch", 1000, 200, 100, 0.5, 20),
    ("notch", 1000, 400, 100, 1.0, 40),
    ("notch", 60, 30, 6, 0.5, 30),
]


def fixed_edge_stop_order(response, wp, ws, rp, rs):
    """SciPy's order formulas for a band-stop specification with its passband edges as
    given. (SciPy's own buttord ... ellipord move the passband edges of a band-stop
    specification to lower the order; the designer keeps the edges the user gave.)"""
    nat = min(abs(s * (wp[0] - wp[1]) / (s * s - wp[0] * wp[1])) for s in ws)
    gstop, gpass = 10 ** (0.1 * rs) - 1, 10 ** (0.1 * rp) - 1
    if response == "butterworth":
        return int(math.ceil(math.log10(gstop / gpass) / (2 * math.log10(nat))))
    if response in ("chebyshev", "inverse_chebyshev"):
        return int(math.ceil(math.acosh(math.sqrt(gstop / gpass)) / math.acosh(nat)))
    arg1, arg0 = math.sqrt(gpass / gstop), 1 / nat
    d0 = special.ellipk([arg0 ** 2, 1 - arg0 ** 2])
    d1 = special.ellipk([arg1 ** 2, 1 - arg1 ** 2])
    return int(math.ceil(d0[0] * d1[1] / (d0[1] * d1[0])))


def order_cases():
    with open("orders.txt", "w") as out:
        for kind, a, b, c, ripple, attenuation in ORDER_CASES:
            if kind in ("lowpass", "highpass"):
                wp, ws = a, b
            else:
                wp = [a - b / 2, a + b / 2]
                ws = [a - c / 2, a + c / 2]
            for response, function in ORDER_FUNCTIONS.items():
                rp = BUTTERWORTH_RIPPLE if response == "butterworth" else ripple
                if kind == "notch":
                    order = fixed_edge_stop_order(response, wp, ws, rp, attenuation)
                else:
                    order = function(wp, ws, rp, attenuation)
                out.write("%s %s %.17g %.17g %.17g %.17g %.17g %d\n" % (kind, response, a, b, c, rp, attenuation, order))


def chebyshev_response():
    b, a = signal.cheby1(5, 0.5, 2 * math.pi * 1000, analog=True)
    frequencies = np.logspace(2, 4, 21)  # 100 Hz to 10 kHz, ten points a decade
    _, h = signal.freqs(b, a, 2 * math.pi * frequencies)
    with open("chebyshev5_response.txt", "w") as out:
        for f, value in zip(frequencies, h):
            out.write("%.17g %.17g\n" % (f, 20 * math.log10(abs(value))))


if __name__ == "__main__":
    prototypes()
    order_cases()
    chebyshev_response()
