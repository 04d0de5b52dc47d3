#!/usr/bin/env python3
"""Independent arithmetic for the waveform end point check of a buffer model.

The I-V tables are entered by hand from the IBIS file; the script follows the stated
rules (supply references, tables moved to pin voltages, clamp and pull-up/pull-down
composites summed at the union of their voltages with linear interpolation and
extrapolation, the load line of the waveform fixture crossed segment by segment) and
prints, per corner and waveform, the end points, the two crossings, the verdict and the
two percentages. It shares no code with the program.

    python3 waveform_ends.py
"""
import math

def interp(points, x):
    """Linear through the two points around x, extrapolating beyond either end."""
    pts = sorted(points)
    if len(pts) == 1:
        return pts[0][1]
    for i in range(len(pts) - 1):
        if pts[i + 1][0] >= x:
            (x1, y1), (x2, y2) = pts[i], pts[i + 1]
            break
    else:
        (x1, y1), (x2, y2) = pts[-2], pts[-1]
    if x2 == x1:
        return y1
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1)

def add(a, b, xs_a, xs_b):
    """Sum of two tables at the merged voltages of both (1e-5 merges)."""
    xs = []
    for x in sorted(set(xs_a) | set(xs_b)):
        if xs and abs(x - xs[-1]) < 1e-5:
            continue
        xs.append(x)
    out = []
    for x in xs:
        ya = interp(a, x) if a else None
        yb = interp(b, x) if b else None
        if ya is None and yb is None:
            continue
        out.append((x, (ya or 0.0) + (yb or 0.0)))
    return out, xs

def crossing(table, vl, r):
    g = 1e32 if r < 1e-32 else 1.0 / r
    pts = table
    if len(pts) < 2 or pts[1][0] < pts[0][0]:
        return None
    for k in range(len(pts) - 1):
        (v1, i1), (v2, i2) = pts[k], pts[k + 1]
        dv = v2 - v1
        s = 1e32 if dv < 1e-32 else (i2 - i1) / dv
        if abs(-g - s) < 1e-32:
            return None
        v = (i1 - v1 * s - g * vl) / (-g - s)
        last = k + 2 >= len(pts)
        if (k == 0 and v <= v1) or (v1 <= v <= v2) or last or abs(v - v1) < 1e-6:
            return v
    return None

def check(name, corner, vcc, tables, waveforms):
    """tables: pulldown, pullup, gnd, power lists of (V, I) for the corner (None: no
    values for the corner); the x lists give every voltage of each table."""
    pd, pd_x = tables["pulldown"]
    pu, pu_x = tables["pullup"]
    gc, gc_x = tables["gnd"]
    pc, pc_x = tables["power"]
    pu = [(-v + vcc, i) for v, i in pu] if pu else None
    pu_x = [-v + vcc for v in pu_x]
    pc = [(-v + vcc, i) for v, i in pc] if pc else None
    pc_x = [-v + vcc for v in pc_x]
    clamps, clamps_x = add(gc, pc, gc_x, pc_x)
    pdc, _ = add(clamps or None, pd, clamps_x, pd_x)
    puc, _ = add(clamps or None, pu, clamps_x, pu_x)
    for edge, rfix, vfix, rows in waveforms:
        first, last = rows[0], rows[-1]
        vlow, vhigh = (first, last) if edge == "Rising" else (last, first)
        vpd = crossing(pdc, vfix, rfix)
        vpu = crossing(puc, vfix, rfix)
        swing = abs(vhigh - vlow)
        dl, dh = abs(vpd - vlow), abs(vpu - vhigh)
        pl = (dl / vpd if vpd != 0 else (dl / vlow if vlow != 0 else math.nan)) * 100
        ph = (dh / vpu if vpu != 0 else (dh / vhigh if vhigh != 0 else math.nan)) * 100
        verdict = "ERROR" if dl > 0.1 * swing or dh > 0.1 * swing else (
            "WARNING" if dl > 0.02 * swing or dh > 0.02 * swing else "ok")
        print(f"{name} {corner} {edge}: ends {vlow:5.2f} {vhigh:5.2f} crossings {vpd:5.2f} {vpu:5.2f}"
              f" -> {verdict} {pl:5.2f}% {ph:5.2f}%")

# Model "Output" of ibis_v2_1.ibs and ibis_v3_2.ibs (their tables are the same):
# [Voltage Range] 5.0 4.5 5.5, no reference keywords; clamps give typ only.
V = [-5.0, 0.0, 5.0]
def col(values):
    return list(zip(V, values))
rising = lambda c: [0.0, 2.0] if c == 0 else ([0.0, 1.0] if c == 1 else [0.0, 3.0])
falling = lambda c: [2.0, 0.0] if c == 0 else ([1.0, 0.0] if c == 1 else None)
for c, (corner, vcc) in enumerate([("TYP", 5.0), ("MIN", 4.5), ("MAX", 5.5)]):
    pd = [[-50e-3, 0, 50e-3], [-40e-3, 0, 40e-3], [-60e-3, 0, 60e-3]][c]
    pu = [[50e-3, 0, -50e-3], [40e-3, 0, -40e-3], [60e-3, 0, -60e-3]][c]
    tables = {
        "pulldown": (col(pd), V),
        "pullup": (col(pu), V),
        "gnd": (col([-50e-3, 0, 0]) if c == 0 else None, V),
        "power": (col([50e-3, 0, 0]) if c == 0 else None, V),
    }
    waves = [("Rising", 500.0, 5.0, rising(c))]
    if falling(c):
        waves.append(("Falling", 50.0, 0.0, falling(c)))
    check("Output", corner, vcc, tables, waves)
