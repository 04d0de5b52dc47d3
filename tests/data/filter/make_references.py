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
width, stopband width). A Butterworth design's ripple is 10 |log10 0.5| dB. For a
notch the same formulas run on the passband edges as given (SciPy's functions would move
them to lower the order; the designer keeps them).

chebyshev5_response.txt: "<frequency Hz> <gain dB>" of cheby1(5, 0.5 dB, 1 kHz) from
freqs: the design response of the 5th-order 0.5 dB Chebyshev low-pass at 1 kHz.

designs.txt: blocks "design <type> <response> <order> <frequency Hz> <ripple dB> <steepness>
<q>" (Mode 2 requirements at 0 dB gain) followed by "<frequency Hz> <dB>" lines: the
response of the analog filter the requirements describe, from the prototype
(butter, cheby1, ellip, cheby2) and lp2hp/lp2bp/lp2bs with freqs_zpk, 0 dB at the
block's first frequency line (a reference in the passband); for a delay design (its "q"
the delay) the all-pass product of its sections, with a third column, the phase in
degrees against the first line. The designer's conventions:
an inverse Chebyshev Mode 2 design has 10 dB attenuation at its reference frequency, the
cutoff times the steepness for a low-pass (divided by it for a high-pass); an elliptic
one's stopband starts at the steepness; a bandpass or notch of centre C and q spans
(1 -+ 0.5/q) C, the geometric centre of those edges over their difference being its Q.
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
    """SciPy's order formulas for band-stop requirements with its passband edges as
    given. (SciPy's own buttord ... ellipord move the passband edges of a band-stop
    requirements to lower the order; the designer keeps the edges the user gave.)"""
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


DESIGNS = [
    # type, response, order, frequency (cutoff or centre), ripple, steepness, q
    ("lowpass", "butterworth", 4, 1000, 1, 1.5, 10),
    ("lowpass", "chebyshev", 5, 1000, 1, 1.5, 10),
    ("lowpass", "elliptic", 4, 1000, 1, 1.5, 10),
    ("lowpass", "elliptic", 5, 1000, 0.5, 2.0, 10),
    ("lowpass", "inverse_chebyshev", 4, 1000, 1, 1.5, 10),
    ("highpass", "butterworth", 5, 1000, 1, 1.5, 10),
    ("highpass", "chebyshev", 4, 1000, 0.5, 1.5, 10),
    ("highpass", "elliptic", 4, 1000, 1, 1.5, 10),
    ("highpass", "inverse_chebyshev", 5, 1000, 1, 1.5, 10),
    ("bandpass", "butterworth", 4, 1000, 1, 1.5, 5),
    ("bandpass", "chebyshev", 3, 1000, 0.5, 1.5, 4),
    ("bandpass", "elliptic", 4, 1000, 1, 2.0, 5),
    ("bandpass", "inverse_chebyshev", 4, 1000, 1, 1.5, 5),
    ("notch", "butterworth", 4, 1000, 1, 1.5, 2),
    ("notch", "chebyshev", 3, 1000, 0.5, 1.5, 2),
    ("notch", "elliptic", 4, 1000, 1, 2.0, 2),
    ("notch", "inverse_chebyshev", 4, 1000, 1, 1.5, 2),
    ("bandpass", "elliptic", 3, 1000, 0.5, 2.0, 5),
    # A broad bandpass: stage gains below twice the damping (the dual amplifier divider).
    ("bandpass", "butterworth", 2, 1000, 1, 1.5, 1),
    ("notch", "elliptic", 3, 1000, 0.5, 2.0, 2),
    ("delay", "bessel", 4, 1000, 1, 1.5, 0.001),
    ("delay", "butterworth", 4, 1000, 1, 1.5, 0.0005),
]


def design_zpk(kind, response, order, frequency, ripple, steepness, q):
    """The analog filter (zeros, poles, gain; rad/s) of Mode 2 requirements."""
    if response == "butterworth":
        z, p, k = signal.buttap(order)
    elif response == "chebyshev":
        z, p, k = signal.cheb1ap(order, ripple)
    elif response == "elliptic":
        z, p, k = signal.ellipap(order, ripple, elliptic_attenuation(order, steepness, ripple))
    else:
        z, p, k = signal.cheb2ap(order, 10.0)
    if kind in ("lowpass", "highpass"):
        reference = frequency
        if response == "inverse_chebyshev":
            reference = frequency * steepness if kind == "lowpass" else frequency / steepness
        w = 2 * math.pi * reference
        return signal.lp2lp_zpk(z, p, k, w) if kind == "lowpass" else signal.lp2hp_zpk(z, p, k, w)
    f1, f2 = (1 - 0.5 / q) * frequency, (1 + 0.5 / q) * frequency
    centre = math.sqrt(f1 * f2)
    wo, bw = 2 * math.pi * centre, 2 * math.pi * (f2 - f1)
    return signal.lp2bp_zpk(z, p, k, wo, bw) if kind == "bandpass" else signal.lp2bs_zpk(z, p, k, wo, bw)


def delay_sections(response, order, delay):
    """The all-pass sections of a delay design: each second-order section j of the
    prototype (1 rad/s) scaled so that its own low-frequency group delay is the delay,
    K (s^2 - a s + w2)/(s^2 + a s + w2) with s = 2 (b / c) / T, wS = |p| s, a = 2 s Re(-p),
    w2 = wS^2."""
    if response == "bessel":
        _, poles, _ = signal.besselap(order, norm="delay")
    else:
        _, poles, _ = signal.buttap(order)
    pairs = sorted([p for p in poles if p.imag > 1e-12], key=lambda p: -2 * p.real)
    sections = []
    for p in pairs[: order // 2]:
        b, c = -2 * p.real, abs(p) ** 2
        scale = (2 * b / c) / delay
        ws = abs(p) * scale
        sections.append((2 * scale * -p.real, ws * ws))
    return sections


def designs():
    with open("designs.txt", "w") as out:
        for kind, response, order, frequency, ripple, steepness, q in DESIGNS:
            if kind == "delay":
                # "q" is the delay; the lines also give the phase in degrees (unwrapped).
                grid = np.logspace(math.log10(frequency / 100), math.log10(frequency * 2), 25)
                s = 2j * math.pi * grid
                h = np.ones_like(s)
                for a, w2 in delay_sections(response, order, q):
                    h = h * (s * s - a * s + w2) / (s * s + a * s + w2)
                db = 20 * np.log10(np.abs(h))
                phase = np.degrees(np.unwrap(np.angle(h)))
                out.write("design %s %s %d %.17g %.17g %.17g %.17g\n" % (kind, response, order, frequency, ripple, steepness, q))
                for f, value, degrees in zip(grid, db - db[0], phase - phase[0]):
                    out.write("%.17g %.17g %.17g\n" % (f, value, degrees))
                continue
            z, p, k = design_zpk(kind, response, order, frequency, ripple, steepness, q)
            if kind == "lowpass":
                grid = np.logspace(math.log10(frequency / 10), math.log10(frequency * 4), 25)
            elif kind == "highpass":
                grid = np.logspace(math.log10(frequency * 10), math.log10(frequency / 4), 25)
            elif kind == "bandpass":
                grid = np.concatenate(([frequency], np.logspace(math.log10(frequency / 2), math.log10(frequency * 2), 25)))
            else:
                grid = np.concatenate(([frequency / 10], np.logspace(math.log10(frequency / 3), math.log10(frequency * 3), 25)))
            _, h = signal.freqs_zpk(z, p, k, 2 * math.pi * grid)
            db = 20 * np.log10(np.abs(h))
            out.write("design %s %s %d %.17g %.17g %.17g %.17g\n" % (kind, response, order, frequency, ripple, steepness, q))
            for f, value in zip(grid, db - db[0]):
                out.write("%.17g %.17g\n" % (f, value))


if __name__ == "__main__":
    designs()
    prototypes()
    order_cases()
    chebyshev_response()
