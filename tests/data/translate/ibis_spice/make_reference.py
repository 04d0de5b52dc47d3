#!/usr/bin/python3
"""Reference numbers for buffer.ibs, made without the program.

1. buffer_50ohm.ref: the buffer of buffer.ibs driving 50 ohm to ground, simulated by
   ngspice (an independent simulator). The pull-up and pull-down coefficients are solved
   here from the IBIS rising and falling waveforms (one waveform per edge, so the
   pull-down coefficient is 1 - Ku): at each time the waveform's voltage V forced on the
   tables must deliver the fixture's current,
       Ku = (V/R_fixture + C_comp dV/dt + Ipc + Igc + Ipd) / (Ipd - Ipu),
   with Ipu = pullup(VCC - V), Ipd = pulldown(V), Ipc = power_clamp(VCC - V),
   Igc = gnd_clamp(V). The netlist drives the buffer with the same input pulse as the
   program's test circuit; an edge's coefficients start when the input crosses 1.01 Vinh
   (2.02 V); before the first rising edge the falling edge's coefficients run from 0.
   Columns: time, V(out).
2. buffer_dc.ref: the output's voltage after the rising edge into loads of 10 ohm to
   1 kohm: the load line of the pull-up table alone (the edge ends with Ku = 1, Kd = 0)
   through the package resistance, solved by bisection: V = -(R + R_pkg) pullup(VCC - V),
   the output R / (R + R_pkg) of it.

usage: ./make_reference.py   (ngspice-39, Python 3 made the stored files)
"""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
VCC, RFIX, CCOMP = 3.3, 50.0, 1e-15
RPKG, LPKG, CPKG = 0.01, 1e-12, 1e-15
SCALE = {"n": 1e-9, "p": 1e-12}


def number(text):
    if text[-1] in SCALE:
        return float(text[:-1]) * SCALE[text[-1]]
    return float(text)


def read_tables(path):
    tables, current = {}, None
    for line in open(path):
        line = line.strip()
        if line.startswith("["):
            key = line[1:line.index("]")]
            current = key if key in ("Pulldown", "Pullup", "GND Clamp", "POWER Clamp", "Rising Waveform",
                                     "Falling Waveform") else None
            if current and current in tables:  # the input model's clamps come later
                current = None
            elif current:
                tables[current] = []
            continue
        if current and line and not line.startswith("|") and "=" not in line:
            words = line.split()
            tables[current].append((number(words[0]), number(words[1])))
    return tables


def interp(rows, x):
    if x <= rows[0][0]:
        (x0, y0), (x1, y1) = rows[0], rows[1]
    elif x >= rows[-1][0]:
        (x0, y0), (x1, y1) = rows[-2], rows[-1]
    else:
        for (x0, y0), (x1, y1) in zip(rows, rows[1:]):
            if x0 <= x <= x1:
                break
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0)


def coefficient(t, tables, wave):
    rows = tables[wave]
    v = interp(rows, t) if t <= rows[-1][0] else rows[-1][1]
    dt = 1e-13
    dv = (interp(rows, t + dt) - interp(rows, t - dt)) / (2 * dt) if t < rows[-1][0] else 0.0
    ipu, ipd = interp(tables["Pullup"], VCC - v), interp(tables["Pulldown"], v)
    ipc, igc = interp(tables["POWER Clamp"], VCC - v), interp(tables["GND Clamp"], v)
    return (v / RFIX + CCOMP * dv + ipc + igc + ipd) / (ipd - ipu)


def pwl(name, rows):
    return "* " + name + "\n" + "\n".join("+ %.9e %.9e" % r for r in rows)


def main():
    tables = read_tables(os.path.join(HERE, "buffer.ibs"))
    # The input pulse of the program's test circuit: PULSE (0 2.2 80p 200p 200p 4n 8n).
    t_rise = 80e-12 + 200e-12 * 2.02 / 2.2
    t_fall = 80e-12 + 200e-12 + 4e-9 + 200e-12 * (2.2 - 2.02) / 2.2
    step, end = 1e-12, 8e-9
    ku = []
    t = 0.0
    while t <= end + 1e-18:
        if t < t_rise:
            k = coefficient(t, tables, "Falling Waveform")
        elif t < t_fall:
            k = coefficient(t - t_rise, tables, "Rising Waveform")
        else:
            k = coefficient(t - t_fall, tables, "Falling Waveform")
        ku.append((t, k))
        t += step
    def b_table(rows):
        return ", ".join("%g, %g" % r for r in rows)
    netlist = f"""IBIS buffer driving 50 ohm
VKU KU 0 PWL (
{pwl("pull-up coefficient", ku)}
+ )
VIN IN 0 PULSE (0 2.2 80p 200p 200p 4n 8n)
VCC VCC 0 {VCC}
BPU DIE VCC I = V(KU) * pwl(V(VCC,DIE), {b_table(tables["Pullup"])})
BPD DIE 0 I = (1 - V(KU)) * pwl(V(DIE), {b_table(tables["Pulldown"])})
BPC DIE VCC I = pwl(V(VCC,DIE), {b_table(tables["POWER Clamp"])})
BGC DIE 0 I = pwl(V(DIE), {b_table(tables["GND Clamp"])})
CCOMP DIE 0 {CCOMP}
LPIN DIE 12 {LPKG}
RPIN OUT 12 {RPKG}
CPIN 0 OUT {CPKG}
RLOAD OUT 0 50
.tran 1p 8n 0 1p
.control
set wr_singlescale
set wr_vecnames
option numdgt=12
run
linearize v(out)
wrdata /tmp/buffer_50ohm.data v(out)
.endc
.end
"""
    with open("/tmp/buffer_50ohm.ngspice.cir", "w") as f:
        f.write(netlist)
    subprocess.run(["ngspice", "-b", "/tmp/buffer_50ohm.ngspice.cir"], capture_output=True)
    with open(os.path.join(HERE, "buffer_50ohm.ref"), "w") as out:
        out.write("time v(out)\n")
        lines = open("/tmp/buffer_50ohm.data").read().split("\n")[1:]
        for n, line in enumerate(lines):
            if line.strip() and n % 10 == 0:  # every 10 ps
                t, v = line.split()[:2]
                out.write("%.6e %.9e\n" % (float(t), float(v)))
    with open(os.path.join(HERE, "buffer_dc.ref"), "w") as out:
        out.write("load_ohm v(out) after the rising edge\n")
        for load in (10.0, 25.0, 50.0, 100.0, 1000.0):
            # The die voltage on the pull-up's load line through the package resistance.
            lo, hi = 0.0, VCC
            for _ in range(200):
                mid = (lo + hi) / 2
                if -(load + RPKG) * interp(tables["Pullup"], VCC - mid) > mid:
                    lo = mid
                else:
                    hi = mid
            out.write("%g %.12e\n" % (load, lo * load / (load + RPKG)))

main()
