#!/usr/bin/env python3
# Independent reference minima for the optimizer's search tests, from SciPy's Brent line
# search and Powell method on the same functions and start points.
# Run: /usr/bin/python3 make_reference.py > reference.txt   (Debian python3-scipy 1.10.1)
import numpy as np
from scipy import optimize

def quadratic(x):
    a, b = x[0] - 1.5, x[1] + 2.0
    return 3*a*a + 2*a*b + 5*b*b + 0.5

def rosenbrock(x):
    return (1 - x[0])**2 + 100*(x[1] - x[0]**2)**2

def line(t):
    return (t - 5.0)**2 * (t + 1.0)**2 / 10.0 + np.exp(-t)  # asymmetric well near t = 5

xmin, fmin, _, _ = optimize.brent(line, brack=(0.0, 1.0), tol=1e-10, full_output=True)
print("brent_line %.12g %.12g" % (xmin, fmin))
for name, f, start in (("powell_quadratic", quadratic, (10.0, 10.0)),
                       ("powell_rosenbrock", rosenbrock, (-1.2, 1.0))):
    r = optimize.minimize(f, start, method="Powell", options={"xtol": 1e-12, "ftol": 1e-14, "maxiter": 100000})
    print("%s %.12g %.12g %.12g" % (name, r.x[0], r.x[1], r.fun))
