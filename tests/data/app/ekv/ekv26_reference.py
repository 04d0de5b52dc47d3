#!/usr/bin/env python3
"""EKV 2.6 drain currents written out from the model's closed-form equations, at the
biases of ekv_bias_dc.ckt (the same parameters, TNOM 27): the first devices at 27
degrees, the last two at their own TEMP of 100 degrees, where VTO (TCV), KP (BEX), UCRIT
(UCEX), PHI (band gap) and IBB (IBBT) take their temperature values. Writes
ekv_bias_dc.table: vgs vds vbs id, one bias per line.
    usage: ./ekv26_reference.py > ekv_bias_dc.table
"""
from math import sqrt, log, exp

K_OVER_Q = 8.617086918058125e-05
TNOM = 300.15
EPS_SI = 1.03594314e-10
# Temperature coefficients: the EKV 2.6 defaults.
TCV, BEX, UCEX, IBBT = 1e-3, -1.5, 0.8, 9e-4
# Model: VTO GAMMA PHI KP COX XJ E0 UCRIT LAMBDA LETA WETA Q0 LK IBA IBB IBN, EKVINT=0.
VTO, GAMMA, PHI0, KP, COX, XJ = 0.6, 0.71, 0.97, 150e-6, 3.45e-3, 0.15e-6
E0, UCRIT, LAMBDA, LETA, WETA, Q0, LK = 88e6, 4.5e6, 0.23, 0.28, 0.05, 280e-6, 0.5e-6
IBA, IBB, IBN = 200e6, 350e6, 1.0


def band_gap(t):
    return 1.16 - 7.02e-4 * t * t / (t + 1108.0)


def normalized(v):
    """i(v) of the charge-based interpolation: q from v, i = q^2 + q."""
    if v > -15.0:
        z0 = 2.0 / (1.3 + v - log(v + 1.6)) if v > -0.35 else 1.55 + exp(-v)
        z1 = (2.0 + z0) / (1.0 + v + log(z0))
        q = (1.0 + v + log(z1)) / (2.0 + z1)
    elif v > -23.0:
        q = 1.0 / (2.0 + exp(-v))
    else:
        q = exp(v) + 1e-64
    return q * q + q


def drain_current(vgs, vds, vbs, L, W, T=TNOM):
    VT = K_OVER_Q * T
    ratio, dt = T / TNOM, T - TNOM
    phi = 0.2 + ((PHI0 - 0.2) + sqrt((PHI0 - 0.2) ** 2 + VT ** 2)) / 2  # smoothed surface potential
    PHI = ratio * phi + band_gap(T) - 3.0 * VT * log(ratio) - ratio * band_gap(TNOM)
    vto, kp, ucrit, ibb = VTO - TCV * dt, KP * ratio ** BEX, UCRIT * ratio ** UCEX, IBB * (1.0 + IBBT * dt)
    vs, vd, vg = -vbs, vds - vbs, vgs - vbs
    xi = 0.28 * (L / LK - 0.1)
    dvr = 2.0 * Q0 / COX / (1.0 + (xi + sqrt(xi * xi + 0.001936)) / 2.0) ** 2
    vgp = vg - vto - dvr + PHI + GAMMA * sqrt(PHI)
    vgpp = (vgp + sqrt(vgp * vgp + 32.0 * VT * VT)) / 2.0
    rs = sqrt((vs + PHI + sqrt((vs + PHI) ** 2 + 16.0 * VT * VT)) / 2.0)
    rd = sqrt((vd + PHI + sqrt((vd + PHI) ** 2 + 16.0 * VT * VT)) / 2.0)
    vp0 = vgpp - PHI - GAMMA * (sqrt(vgpp + GAMMA ** 2 / 4.0) - GAMMA / 2.0)
    short = LETA * EPS_SI / COX / L
    narrow = 3.0 * WETA * EPS_SI / COX / W
    g1 = GAMMA - short * (rs + rd) + narrow * sqrt(vp0 + PHI + 0.1 * VT)
    geff = (g1 + sqrt(g1 * g1 + 0.1 * VT)) / 2.0
    vp = vgpp - PHI - geff * (sqrt(vgpp + geff ** 2 / 4.0) - geff / 2.0)
    i_f = normalized((vp - vs) / VT)
    i_r = normalized((vp - vd) / VT)
    vc = ucrit * L
    vdss = vc * (sqrt(0.25 + VT * sqrt(i_f) / vc) - 0.5)
    dv2 = 16.0 * VT * VT * (LAMBDA * (sqrt(i_f) - vdss / VT) + 1.0 / 64.0)
    vds_half = (vd - vs) / 2.0
    vip = sqrt(vdss ** 2 + dv2) - sqrt((vds_half - vdss) ** 2 + dv2)
    vdss2 = vc * (sqrt(0.25 + VT * (sqrt(i_f) - 0.75 * log(i_f)) / vc) - 0.5) + VT * (log(vc / (2.0 * VT)) - 1.0)
    i_r2 = normalized((vp - vds_half - vs - sqrt(vdss2 ** 2 + dv2) + sqrt((vds_half - vdss2) ** 2 + dv2)) / VT)
    lc = sqrt(EPS_SI / COX * XJ)
    lp = L - LAMBDA * lc * log(1.0 + (vds_half - vip) / (ucrit * lc)) + (vds_half + vip) / ucrit
    leq = (lp + sqrt(lp * lp + (0.1 * L) ** 2)) / 2.0
    nq = 1.0 + GAMMA / (2.0 * sqrt(vp + PHI + 1e-6))
    rf, rr = sqrt(i_f + 0.25), sqrt(i_r + 0.25)
    qi = -nq * VT * ((4.0 / 3.0) * (rf * rf + rf * rr + rr * rr) / (rf + rr) - 1.0)
    qb = -GAMMA * sqrt(vp + PHI + 1e-6) - (nq - 1.0) / nq * qi
    e = COX / (EPS_SI * E0)
    beta = kp * W * (1.0 + GAMMA * sqrt(PHI) * e) / (leq * (1.0 + abs(qb + 0.5 * qi) * e))
    n = 1.0 + GAMMA / (2.0 * sqrt(vp + PHI + 4.0 * VT))
    ids = 2.0 * n * beta * VT * VT * (i_f - i_r2)
    vib = vd - vs - 2.0 * IBN * vdss
    isub = ids * IBA / ibb * vib * exp(-ibb * lc / vib) if vib > 0.0 else 0.0
    return ids + isub


# The biases of ekv_bias_dc.ckt (L=1u W=10u): weak, moderate and strong inversion, body
# bias, linear region, high drain voltage (impact ionisation); the last two at 100 C.
BIASES = [(0.3, 1.0, 0.0), (0.5, 1.0, 0.0), (0.7, 1.0, 0.0), (1.0, 0.1, 0.0), (1.5, 0.5, 0.0),
          (1.5, 3.0, 0.0), (2.5, 5.0, 0.0), (1.2, 2.0, -1.0), (0.8, 0.05, -0.5), (3.0, 3.0, -2.0)]
HOT = [(0.6, 1.0, 0.0), (2.0, 3.0, -1.0)]
if __name__ == "__main__":
    for vgs, vds, vbs in BIASES:
        print("%.3f %.3f %.3f %.15e" % (vgs, vds, vbs, drain_current(vgs, vds, vbs, 1e-6, 10e-6)))
    for vgs, vds, vbs in HOT:
        print("%.3f %.3f %.3f %.15e" % (vgs, vds, vbs, drain_current(vgs, vds, vbs, 1e-6, 10e-6, 373.15)))
