#!/usr/bin/env python3
"""Generates the straight-line equation code of the three circuit solvers.

For each circuit it writes `<name>_equations.inc` next to the solvers: the
junction evaluation, the residual rows with their acceptance thresholds and
the Newton step, with the Jacobian eliminated symbolically in a fixed order
(branch rows first, then the Kirchhoff rows by minimum degree). It also checks
the stored rest states against the equations and computes the envelope's rest
state as the DC operating point.

Usage: python3 gen_circuits.py [--check]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import circuits_def as cd  # noqa: E402
from netlist import GMIN, EXP_M40  # noqa: E402

OUT_DIR = os.path.join(os.path.dirname(__file__), "..")


# ----------------------------------------------------------------------------
# Python model (used for the DC operating point and for checks)
# ----------------------------------------------------------------------------

def limited_exp(v, inv, vcrit, ecrit, floor):
    if v >= vcrit:
        return ecrit, ecrit * (1.0 + v * inv - vcrit * inv)
    if v < floor:
        return EXP_M40, EXP_M40
    e = math.exp(v * inv)
    return e, e


def lin_value(lin, x, env):
    return sum(c * x[k] for k, c in lin.v.items()) + lin.c.evaluate(env)


def device_values(c, x, env):
    vals = {}
    for j in c.junctions:
        v = lin_value(j.volt, x, env)
        e, ei = limited_exp(v, j.inv, j.vcrit, j.ecrit, j.floor)
        vals["f_" + j.name] = j.isat * (ei - 1.0) + GMIN * v
        vals["g_" + j.name] = j.isat * e * j.inv + GMIN
        vals["v_" + j.name] = v
        if j.ne:
            ise, inv_ne, floor = j.ne
            ecrit_ne = math.exp(j.vcrit * inv_ne)
            if v >= j.vcrit:
                en, eni = ecrit_ne, ecrit_ne * (1.0 + (v - j.vcrit) * inv_ne)
            elif v < floor:
                en = eni = EXP_M40
            else:
                en = eni = math.exp(v * inv_ne)
            vals["fne_" + j.name] = ise * (eni - 1.0)
            vals["gne_" + j.name] = ise * en * inv_ne
    for kind, name, d in c.devices:
        if kind != "bjt":
            continue
        m = d["model"]
        be, bc = d["jbe"].name, d["jbc"].name
        fbe, fbc, gbe, gbc = vals["f_" + be], vals["f_" + bc], vals["g_" + be], vals["g_" + bc]
        if m["form"] == "em":
            k = 1.0 + 1.0 / m["br"]
            vals["ic_" + name] = fbe - fbc * k
            vals["dicbe_" + name] = gbe
            vals["dicbc_" + name] = -gbc * k
            vals["ib_" + name] = fbe / m["bf"] + fbc / m["br"]
            vals["dibbe_" + name] = gbe / m["bf"]
            vals["dibbc_" + name] = gbc / m["br"]
        else:
            q, dq = 1.0, 0.0
            if m["va"]:
                vbc = vals["v_" + bc]
                u = 1.0 - vbc / m["va"]
                if vbc < 0.95 * m["va"]:
                    q, dq = u, -1.0 / m["va"]
                else:
                    den = 2.0 - 20.0 * u
                    q, dq = 0.05 / den, -1.0 / (den * den) / m["va"]
            vals["ic_" + name] = (fbe - fbc) * q - fbc / m["br"]
            vals["dicbe_" + name] = gbe * q
            vals["dicbc_" + name] = -gbc * q + (fbe - fbc) * dq - gbc / m["br"]
            ib = fbe / m["bf"] + fbc / m["br"]
            dibbe = gbe / m["bf"]
            if m["ne"]:
                ib += vals["fne_" + be]
                dibbe += vals["gne_" + be]
            vals["ib_" + name] = ib
            vals["dibbe_" + name] = dibbe
            vals["dibbc_" + name] = gbc / m["br"]
    return vals


def make_env(c, a, s, p, vin):
    env = {"s": s, "p": p, "vin": vin}
    for hist, farads, _ in c.caps:
        env["G%d" % hist] = 2.0 * farads * 44100.0 * a
    return env


def residual(c, x, env):
    vals = device_values(c, x, env)
    F = []
    for rname in c.row_order:
        row = c.rows[rname]
        f = row["k"].evaluate(env)
        for var, coef in row["lin"].items():
            f += coef.evaluate(env) * x[var]
        for coef, cur, _ in row["nl"]:
            f += coef * vals[cur]
        F.append(f)
    return F, vals


def jacobian(c, x, env, vals):
    n = len(c.vars)
    J = [[0.0] * n for _ in range(n)]
    for r, rname in enumerate(c.row_order):
        row = c.rows[rname]
        for var, coef in row["lin"].items():
            J[r][var] += coef.evaluate(env)
        for _, _, dv in row["nl"]:
            for var, lst in dv.items():
                for cc, dname in lst:
                    J[r][var] += cc * vals[dname]
    return J


def dense_solve(J, F):
    n = len(F)
    A = [row[:] + [F[i]] for i, row in enumerate(J)]
    for k in range(n):
        p = max(range(k, n), key=lambda i: abs(A[i][k]))
        A[k], A[p] = A[p], A[k]
        piv = A[k][k]
        rk = A[k]
        for i in range(k + 1, n):
            ri = A[i]
            if ri[k] != 0.0:
                l = ri[k] / piv
                for j in range(k, n + 1):
                    ri[j] -= l * rk[j]
    d = [0.0] * n
    for k in range(n - 1, -1, -1):
        s = A[k][n] - sum(A[k][j] * d[j] for j in range(k + 1, n))
        d[k] = s / A[k][k]
    return d


def newton(c, x, env, iters=200, tol=1e-13):
    for it in range(iters):
        F, vals = residual(c, x, env)
        if max(abs(f) for f in F) < tol:
            return True
        J = jacobian(c, x, env, vals)
        d = dense_solve(J, F)
        for k in range(len(x)):
            x[k] -= d[k]
    return False


def cap_voltages(c, x, env):
    h = [0.0] * (max(hh for hh, _, _ in c.caps) + 1)
    for hist, _, volt in c.caps:
        h[hist] = lin_value(volt, x, env)
    return h


ENV_PUBLISHED = {
    "aOut": -0.44495797868651105, "fOut": 0.11305915379598817, "aCap": 0.6765785149719955,
    "fCap": 0.6175773774013221, "gateRc": 9.81165080776978e-08, "gateBus": 0.06622768122837344,
    "aFf": 8.97028551466023, "fFf": 8.994860362381118, "aLvlEm": 0.6777201323721872,
    "fLvlEm": 0.6189010416714655, "aLvlBase": 4.999999986994877, "fLvlBase": 4.312977086116946,
    "aAuxCol": 5.439999993233118, "aTrigCap": -0.02886182519243291, "fTrigCap": -0.028884212483006884,
}
ENV_PUBLISHED_HIST = {0: 0.6175773774013221, 1: 9.81165080776978e-08, 2: 0.6765785149719955,
                      3: -0.02886182519243291, 4: -0.028884212483006884}


def env_dc():
    c = cd.env_circuit()
    n = len(c.vars)
    x = [0.0] * n
    p = list(cd.ENV_PARAMS)
    s = [0.0] * 5
    # Pseudo-transient from an unpowered circuit: backward steps whose
    # capacitor histories follow the solution, until nothing moves.
    for step in range(400):
        a = 1e-3 if step < 200 else 1e-5
        env = make_env(c, a, s, p, 0.0)
        if not newton(c, x, env, iters=100, tol=1e-14):
            raise SystemExit("envelope DC: pseudo-transient step %d did not converge" % step)
        s_new = cap_voltages(c, x, env)
        moved = max(abs(u - v) for u, v in zip(s, s_new))
        s = s_new
        if step > 250 and moved < 1e-16:
            break
    env = make_env(c, 0.0, s, p, 0.0)
    if not newton(c, x, env, iters=100, tol=1e-15):
        raise SystemExit("envelope DC: final solve did not converge")
    s = cap_voltages(c, x, env)
    # The outputs subtract the published rest voltages of their nodes, so
    # those nodes (and the other published ones) take the published values;
    # they agree with the solve to well inside the acceptance test.
    names = {v: i for i, v in enumerate(c.vars)}
    for node, volts in ENV_PUBLISHED.items():
        assert abs(x[names[node]] - volts) < 1e-12, (node, x[names[node]], volts)
        x[names[node]] = volts
    for hist, volts in ENV_PUBLISHED_HIST.items():
        assert abs(s[hist] - volts) < 1e-12, (hist, s[hist], volts)
        s[hist] = volts
    return c, x, s


# ----------------------------------------------------------------------------
# C++ emission
# ----------------------------------------------------------------------------

class Emitter:
    def __init__(self):
        self.lines = []
        self.tmp = 0

    def line(self, s):
        self.lines.append("    " + s)

    def new(self, expr, prefix="t"):
        self.tmp += 1
        name = "%s%d" % (prefix, self.tmp)
        self.line("const double %s = %s;" % (name, expr))
        return name


def val_is_const(v):
    return isinstance(v, float)


def fmt(v):
    return repr(v) if isinstance(v, float) else v


def emit_mul(em, a, b):
    if val_is_const(a) and val_is_const(b):
        return a * b
    if val_is_const(a):
        a, b = b, a
    if val_is_const(b):
        if b == 0.0:
            return 0.0
        if b == 1.0:
            return a
        if b == -1.0:
            return "(-%s)" % a
        return "%s * %r" % (a, b)
    return "%s * %s" % (a, b)


class Sym:
    """A value in the generated code: a name or an inline expression, with
    its level (1: fixed while the step ratio and the controls are, 2: new
    every iteration)."""

    def __init__(self, name, lvl):
        self.name = name
        self.lvl = lvl


def level(v):
    return 0 if val_is_const(v) else v.lvl


class Hoist:
    """Emits the matrix elimination split in two. Level-1 work goes to the
    cached matrix part, which runs again only when the step ratio or a
    control changes; its results reach the iteration through the array c.
    Every value is computed by the same operations in the same order as
    when it was all done per iteration, so the Newton steps are unchanged
    to the bit."""

    def __init__(self, em):
        self.em = em
        self.lines = []
        self.n = 0
        self.exported = {}
        self.iteration_ops = 0

    def ref(self, v, ctx=2):
        if val_is_const(v):
            return repr(v)
        if v.lvl == 1 and ctx == 2:
            if v.name not in self.exported:
                self.exported[v.name] = len(self.exported)
            return "c[%d]" % self.exported[v.name]
        return v.name

    def define(self, expr, lvl, prefix, mutable=False):
        self.n += 1
        name = "%s%d" % (prefix, self.n) if not prefix.startswith("m") else prefix
        if lvl <= 1:
            self.lines.append("const double %s = %s;" % (name, expr))
            return Sym(name, 1)
        self.em.line("%s %s = %s;" % ("double" if mutable else "const double", name, expr))
        self.iteration_ops += 1
        return Sym(name, 2)

    def product_text(self, a, b, ctx):
        if val_is_const(a):
            a, b = b, a
        if val_is_const(b):
            if b == 1.0:
                return self.ref(a, ctx)
            if b == -1.0:
                return "(-%s)" % self.ref(a, ctx)
            return "%s * %r" % (self.ref(a, ctx), b)
        return "%s * %s" % (self.ref(a, ctx), self.ref(b, ctx))

    def mul(self, a, b, name_products=True):
        if val_is_const(a) and val_is_const(b):
            return a * b
        if (val_is_const(a) and a == 0.0) or (val_is_const(b) and b == 0.0):
            return 0.0
        lvl = max(level(a), level(b))
        text = self.product_text(a, b, lvl)
        if name_products and "*" in text:
            return self.define(text, lvl, "l")
        if lvl == 1 and text.startswith("(-"):
            return self.define(text, 1, "h")
        return Sym(text, lvl)

    def subtract(self, cur, prod, mname):
        lvl = max(level(cur) if cur is not None else 0, level(prod))
        if cur is None:
            if val_is_const(prod):
                return -prod
            return self.define("-(%s)" % self.ref(prod, lvl), lvl, "h" if lvl == 1 else mname, mutable=True)
        if val_is_const(cur):
            if val_is_const(prod):
                return cur - prod
            return self.define("%r - %s" % (cur, self.ref(prod, lvl)), lvl, "h" if lvl == 1 else mname, mutable=True)
        if cur.lvl == 2:
            self.em.line("%s -= %s;" % (cur.name, self.ref(prod, 2)))
            self.iteration_ops += 1
            return cur
        return self.define("%s - %s" % (self.ref(cur, lvl), self.ref(prod, lvl)), lvl, "h" if lvl == 1 else mname,
                           mutable=True)


def junction_lanes(c):
    """One lane per junction exponential and per recombination exponential,
    padded to a multiple of four with idle lanes."""
    lanes = []
    for j in c.junctions:
        lanes.append(dict(name=j.name, ne=False, volt=j.volt, inv=j.inv, vcrit=j.vcrit, ecrit=j.ecrit,
                          acrit=j.acrit, floor=j.floor, isat=j.isat, isat_inv=j.isat * j.inv, gmin=GMIN, form=0.0))
    for j in c.junctions:
        if j.ne:
            ise, inv_ne, floor = j.ne
            lanes.append(dict(name=j.name, ne=True, volt=j.volt, inv=inv_ne, vcrit=j.vcrit,
                              ecrit=math.exp(j.vcrit * inv_ne), acrit=j.vcrit * inv_ne, floor=floor, isat=ise,
                              isat_inv=ise * inv_ne, gmin=0.0, form=1.0))
    while len(lanes) % 4:
        lanes.append(dict(name=None, ne=False, volt=None, inv=1.0, vcrit=1.0, ecrit=1.0, acrit=1.0, floor=-1.0,
                          isat=0.0, isat_inv=0.0, gmin=0.0, form=0.0))
    return lanes


def lin_cxx(lin, xname="x"):
    parts = []
    for k, c in sorted(lin.v.items()):
        if c == 1.0:
            parts.append("%s[%d]" % (xname, k))
        elif c == -1.0:
            parts.append("-%s[%d]" % (xname, k))
        else:
            parts.append("%r * %s[%d]" % (c, xname, k))
    if not lin.c.empty():
        parts.append(lin.c.cxx())
    s = " + ".join(parts) if parts else "0.0"
    return s.replace("+ -", "- ")


def device_code(em, c):
    for kind, name, d in c.devices:
        if kind != "bjt":
            continue
        m = d["model"]
        be, bc = d["jbe"].name, d["jbc"].name
        if m["form"] == "em":
            k = 1.0 + 1.0 / m["br"]
            em.line("const double ic_%s = f_%s - f_%s * %r;" % (name, be, bc, k))
            em.line("const double ib_%s = f_%s * %r + f_%s * %r;" % (name, be, 1.0 / m["bf"], bc, 1.0 / m["br"]))
        else:
            if m["va"]:
                va = m["va"]
                em.line("double q_%s, dq_%s;" % (name, name))
                em.line("if (v_%s < %r) {" % (bc, 0.95 * va))
                em.line("    q_%s = 1.0 - v_%s * %r;" % (name, bc, 1.0 / va))
                em.line("    dq_%s = %r;" % (name, -1.0 / va))
                em.line("} else {")
                em.line("    const double den = 2.0 - 20.0 * (1.0 - v_%s * %r);" % (bc, 1.0 / va))
                em.line("    q_%s = 0.05 / den;" % name)
                em.line("    dq_%s = -%r / (den * den);" % (name, 1.0 / va))
                em.line("}")
                em.line("const double ic_%s = (f_%s - f_%s) * q_%s - f_%s * %r;" % (name, be, bc, name, bc, 1.0 / m["br"]))
            else:
                em.line("const double ic_%s = f_%s - f_%s * %r;" % (name, be, bc, 1.0 + 1.0 / m["br"]))
            ne = " + fne_%s" % be if m["ne"] else ""
            em.line("const double ib_%s = f_%s * %r + f_%s * %r%s;" % (name, be, 1.0 / m["bf"], bc, 1.0 / m["br"], ne))


def device_deriv_code(em, c):
    for kind, name, d in c.devices:
        if kind != "bjt":
            continue
        m = d["model"]
        be, bc = d["jbe"].name, d["jbc"].name
        if m["form"] == "em" or not m["va"]:
            k = 1.0 + 1.0 / m["br"]
            em.line("const double dicbe_%s = g_%s;" % (name, be))
            em.line("const double dicbc_%s = g_%s * %r;" % (name, bc, -k))
        else:
            em.line("const double dicbe_%s = g_%s * q_%s;" % (name, be, name))
            em.line("const double dicbc_%s = -g_%s * q_%s + (f_%s - f_%s) * dq_%s - g_%s * %r;" % (
                name, bc, name, be, bc, name, bc, 1.0 / m["br"]))
        ne = " + gne_%s" % be if m.get("ne") else ""
        em.line("const double dibbe_%s = g_%s * %r%s;" % (name, be, 1.0 / m["bf"], ne))
        em.line("const double dibbc_%s = g_%s * %r;" % (name, bc, 1.0 / m["br"]))


def elimination_order(c, struct):
    """Branch and tie rows first (unit pivots), then Kirchhoff rows by minimum degree."""
    first = [r for r in c.row_order if not r.startswith("kcl_")]
    rest = [r for r in c.row_order if r.startswith("kcl_")]
    rows = {r: set(cols) for r, cols in struct.items()}
    colrows = {}
    for r, cols in rows.items():
        for col in cols:
            colrows.setdefault(col, set()).add(r)
    order = []

    def eliminate(r):
        pc = c.pivot[r]
        others = [i for i in colrows[pc] if i != r]
        for i in others:
            for col in rows[r]:
                if col != pc and col not in rows[i]:
                    rows[i].add(col)
                    colrows[col].add(i)
            rows[i].discard(pc)
        for col in rows[r]:
            colrows[col].discard(r)
        del colrows[pc]
        order.append(r)

    for r in first:
        eliminate(r)
    remaining = list(rest)
    while remaining:
        best = min(remaining, key=lambda r: ((len(rows[r]) - 1) * (len(colrows[c.pivot[r]]) - 1), c.row_order.index(r)))
        remaining.remove(best)
        eliminate(best)
    return order


def gen_circuit(c, rest_x, rest_s, params, out_name, ns):
    n = len(c.vars)
    nrows = len(c.row_order)
    assert n == nrows, (n, nrows)
    hist_count = max(h for h, _, _ in c.caps) + 1
    rowidx = {r: i for i, r in enumerate(c.row_order)}

    # Check the rest state against the equations (Python model).
    env = make_env(c, 1.0, rest_s, params, 0.0)
    F, vals = residual(c, rest_x, env)
    worst = max((abs(f) / c.row_threshold[r] * 1e-11, r) for f, r in zip(F, c.row_order))
    print("%s: %d unknowns, worst scaled rest residual %.3g (%s)" % (c.name, n, worst[0], worst[1]))

    # Structure of the Jacobian and its entry expressions.
    struct = {}
    entry_lin = {}
    entry_nl = {}
    for rname in c.row_order:
        r = rowidx[rname]
        row = c.rows[rname]
        cols = set()
        for var, coef in row["lin"].items():
            if not coef.empty():
                entry_lin[(r, var)] = coef
                cols.add(var)
        for _, _, dv in row["nl"]:
            for var, lst in dv.items():
                entry_nl.setdefault((r, var), []).extend(lst)
                cols.add(var)
        struct[rname] = {v for v in cols}
    order = elimination_order(c, {r: set(struct[r]) for r in c.row_order})

    out = []
    w = out.append
    w("// Generated by orvane/src/circuits/tools/gen_circuits.py; edit the netlist there.")
    w("// Equations of the %s circuit: %d unknowns, %d capacitor histories." % (c.name, n, hist_count))
    w("// clang-format off")
    w("")
    w("namespace %s {" % ns)
    w("")
    w("constexpr int kUnknowns = %d;" % n)
    w("constexpr int kHistories = %d;" % hist_count)
    w("constexpr int kParams = %d;" % len(params))
    w("")
    w("// Positions of the unknowns in the solution vector.")
    w("namespace idx {")
    for i, name in enumerate(c.vars):
        w("constexpr int %s = %d;" % (name, i))
    w("} // namespace idx")
    w("constexpr const char* kUnknownNames[kUnknowns] = {")
    for i in range(0, n, 6):
        w("    " + " ".join('"%s",' % v for v in c.vars[i:i + 6]))
    w("};")
    w("")
    w("constexpr double kRestSolution[kUnknowns] = {")
    for i in range(0, n, 3):
        w("    " + " ".join("%r," % v for v in rest_x[i:i + 3]))
    w("};")
    w("constexpr double kRestHistory[kHistories] = {")
    w("    " + " ".join("%r," % v for v in rest_s))
    w("};")
    w("constexpr double kConstructionParams[kParams] = {")
    w("    " + " ".join("%r," % v for v in params))
    w("};")
    w("")

    # Symbols used per substep.
    sym_entries = {k: v for k, v in entry_lin.items() if not v.is_const()}
    lin_slots = {k: i for i, k in enumerate(sorted(sym_entries))}
    lanes = junction_lanes(c)
    w("// Junction exponentials, one lane each: %s." % ", ".join(
        (lane["name"] or "idle") + ("/recombination" if lane["ne"] else "") for lane in lanes))
    w("constexpr orvcirc::JunctionLanes<%d> kJunctionLanes = {" % len(lanes))
    for field in ("inv", "vcrit", "ecrit", "acrit", "floor", "isat", "isat_inv", "gmin", "form"):
        w("    {" + ", ".join(repr(lane[field]) for lane in lanes) + "},")
    w("};")
    w("")
    w("struct Equations {")
    w("    // Sample values, held over all substeps.")
    w("    const double* p = nullptr;")
    w("    double vin = 0.0;")
    w("    // Substep values: row constants and the coefficients that depend on")
    w("    // the step or on the controls.")
    w("    double k[kUnknowns];")
    w("    double lin[%d];" % max(1, len(lin_slots)))
    w("")
    w("    // Matrix entries and elimination steps that depend only on the step")
    w("    // ratio and the controls, kept while those stay the same.")
    w("    double c[@CACHED@];")
    w("    double keyRatio = -1.0;")
    w("    double keyParams[kParams] = {};")
    w("    double stepRatio = 1.0;")
    w("")
    w("    void prepare(double a, const double* s) {")
    w("        stepRatio = a;")
    for hist, farads, _ in sorted(c.caps):
        w("        const double G%d = %r * a;" % (hist, 2.0 * farads * 44100.0))
    used_g = set("G%d" % h for h, _, _ in c.caps)
    w("        (void)s;")
    for g in sorted(used_g):
        w("        (void)%s;" % g)
    for key, slot in lin_slots.items():
        w("        lin[%d] = %s;" % (slot, sym_entries[key].cxx()))
    for rname in c.row_order:
        w("        k[%d] = %s;" % (rowidx[rname], c.rows[rname]["k"].cxx()))
    w("    }")
    w("")
    w("    static void advanceHistories(const double* x, double* s) {")
    for hist, _, volt in sorted(c.caps, key=lambda t: t[0]):
        w("        s[%d] = 2.0 * (%s) - s[%d];" % (hist, lin_cxx(volt), hist))
    w("    }")
    w("")
    w("    static void historiesOf(const double* x, double* s) {")
    for hist, _, volt in sorted(c.caps, key=lambda t: t[0]):
        w("        s[%d] = %s;" % (hist, lin_cxx(volt)))
    w("    }")
    w("")
    w("    // Evaluates the residual at x. Returns true when every row passes the")
    w("    // acceptance test; otherwise writes the Newton step J^-1 F into d.")
    w("    bool iterate(const double* x, double* d);")
    w("")
    w("    bool matrixCurrent() const {")
    w("        if (keyRatio != stepRatio)")
    w("            return false;")
    w("        for (int i = 0; i < kParams; ++i) {")
    w("            if (keyParams[i] != p[i])")
    w("                return false;")
    w("        }")
    w("        return true;")
    w("    }")
    w("    void refreshMatrix();")
    w("};")
    w("")

    em = Emitter()
    lanes = junction_lanes(c)
    em.line("double jv[%d], jf[%d], jg[%d];" % (len(lanes), len(lanes), len(lanes)))
    for k, lane in enumerate(lanes):
        em.line("jv[%d] = %s;" % (k, lin_cxx(lane["volt"]) if lane["volt"] is not None else "0.0"))
    em.line("orvcirc::evaluateJunctions(kJunctionLanes, jv, jf, jg);")
    for k, lane in enumerate(lanes):
        if lane["name"] is None:
            continue
        if lane["ne"]:
            em.line("const double fne_%s = jf[%d];" % (lane["name"], k))
            em.line("const double gne_%s = jg[%d];" % (lane["name"], k))
        else:
            em.line("[[maybe_unused]] const double v_%s = jv[%d];" % (lane["name"], k))
            em.line("const double f_%s = jf[%d];" % (lane["name"], k))
            em.line("const double g_%s = jg[%d];" % (lane["name"], k))
    device_code(em, c)
    # Residual rows.
    for rname in c.row_order:
        r = rowidx[rname]
        row = c.rows[rname]
        terms = ["k[%d]" % r]
        for var, coef in sorted(row["lin"].items()):
            if coef.empty():
                continue
            if coef.is_const():
                terms.append("%r * x[%d]" % (coef.const(), var))
            else:
                terms.append("lin[%d] * x[%d]" % (lin_slots[(r, var)], var))
        for coef, cur, _ in row["nl"]:
            terms.append("%r * %s" % (coef, cur) if coef not in (1.0, -1.0) else ("%s%s" % ("" if coef == 1.0 else "-", cur)))
        em.line("double b%d = %s;" % (r, " + ".join(terms).replace("+ -", "- ")))
    tests = " &&\n        ".join("std::fabs(b%d) < %r" % (rowidx[rn], c.row_threshold[rn]) for rn in c.row_order)
    em.line("if (%s)\n        return true;" % tests)
    em.line("if (!matrixCurrent())")
    em.line("    refreshMatrix();")
    device_deriv_code(em, c)
    # Matrix entries and their elimination. Entries and elimination steps
    # that depend only on the step ratio and the controls are split off into
    # the cached matrix part (see Hoist); the rest runs per iteration.
    hoist = Hoist(em)
    lin_val = {}
    for key, slot in lin_slots.items():
        lin_val[key] = hoist.define(sym_entries[key].cxx(), 1, "h")
    M = {}
    for rname in c.row_order:
        r = rowidx[rname]
        M[r] = {}
        for var in struct[rname]:
            key = (r, var)
            terms = []
            const = 0.0
            lin_term = None
            if key in entry_lin:
                coef = entry_lin[key]
                if coef.is_const():
                    const = coef.const()
                else:
                    lin_term = lin_val[key]
            nl_terms = []
            for cc, dname in entry_nl.get(key, []):
                nl_terms.append("%s * %r" % (dname, cc) if cc not in (1.0, -1.0) else ("%s%s" % ("" if cc == 1.0 else "-", dname)))
            if not nl_terms and lin_term is None:
                M[r][var] = const
            elif not nl_terms:
                M[r][var] = lin_term
            else:
                terms = ([repr(const)] if const != 0.0 else []) + ([hoist.ref(lin_term)] if lin_term else []) + nl_terms
                name = "m%d_%d" % (r, var)
                em.line("double %s = %s;" % (name, " + ".join(terms).replace("+ -", "- ")))
                M[r][var] = Sym(name, 2)
    # Elimination in the fixed order.
    done = []
    inv = {}
    for rname in order:
        r = rowidx[rname]
        pc = c.pivot[rname]
        piv = M[r][pc]
        if val_is_const(piv):
            iv = 1.0 / piv
        else:
            iv = hoist.define("1.0 / %s" % hoist.ref(piv, level(piv)), level(piv), "iv")
        inv[r] = iv
        for i in list(M.keys()):
            if i == r or i in done or pc not in M[i]:
                continue
            lij = M[i][pc]
            l = hoist.mul(lij, iv)
            if val_is_const(l) and l == 0.0:
                del M[i][pc]
                continue
            for col, v in M[r].items():
                if col == pc:
                    continue
                prod = hoist.mul(v, l, name_products=False)
                if val_is_const(prod) and prod == 0.0:
                    continue
                M[i][col] = hoist.subtract(M[i].get(col), prod, "m%d_%d" % (i, col))
            em.line("b%d -= %s;" % (i, hoist.product_text(l, Sym("b%d" % r, 2), 2)))
            del M[i][pc]
        done.append(r)
    # Back substitution.
    for rname in reversed(order):
        r = rowidx[rname]
        pc = c.pivot[rname]
        terms = ["b%d" % r]
        for col, v in sorted(M[r].items()):
            if col == pc:
                continue
            if val_is_const(v) and v == 0.0:
                continue
            terms.append("- %s" % hoist.product_text(v, Sym("d[%d]" % col, 2), 2))
        expr = " ".join(terms)
        ivr = inv[r]
        if val_is_const(ivr) and ivr == 1.0:
            em.line("d[%d] = %s;" % (pc, expr))
        elif val_is_const(ivr) and ivr == -1.0:
            em.line("d[%d] = -(%s);" % (pc, expr))
        else:
            em.line("d[%d] = (%s) * %s;" % (pc, expr, hoist.ref(ivr, 2)))
    hoist_stats.append((c.name, len(hoist.lines), len(hoist.exported), hoist.iteration_ops))
    em.line("return false;")

    w("void Equations::refreshMatrix() {")
    w("    const double a = stepRatio;")
    for hist, farads, _ in sorted(c.caps):
        w("    [[maybe_unused]] const double G%d = %r * a;" % (hist, 2.0 * farads * 44100.0))
    for line in hoist.lines:
        w("    " + line)
    for name, slot in sorted(hoist.exported.items(), key=lambda t: t[1]):
        w("    c[%d] = %s;" % (slot, name))
    w("    keyRatio = a;")
    w("    for (int i = 0; i < kParams; ++i)")
    w("        keyParams[i] = p[i];")
    w("}")
    w("")
    w("ORVCIRC_HOT bool Equations::iterate(const double* x, double* d) {")
    out.extend(em.lines)
    w("}")
    w("")
    w("} // namespace %s" % ns)
    w("// clang-format on")
    text = "\n".join(out) + "\n"
    text = text.replace("@CACHED@", str(max(1, len(hoist.exported))))
    path = os.path.join(OUT_DIR, out_name)
    with open(path, "w") as fh:
        fh.write(text)
    nops = sum(1 for line in em.lines if "-=" in line or "=" in line)
    print("%s: wrote %s (%d statements)" % (c.name, out_name, nops))


hoist_stats = []


def main():
    cenv, xenv, senv = env_dc()
    names = {v: i for i, v in enumerate(cenv.vars)}
    print("env rest: aOut %.17g fOut %.17g aCap %.17g fCap %.17g gateBus %.17g aFf %.17g aAuxCol %.17g" % (
        xenv[names["aOut"]], xenv[names["fOut"]], xenv[names["aCap"]], xenv[names["fCap"]],
        xenv[names["gateBus"]], xenv[names["aFf"]], xenv[names["aAuxCol"]]))
    print("env rest histories:", senv)
    gen_circuit(cenv, xenv, senv, cd.ENV_PARAMS, "env_equations.inc", "orvenv::eq")
    gen_circuit(cd.vcf_circuit(), cd.VCF_REST, cd.VCF_REST_HIST, cd.VCF_PARAMS, "vcf_equations.inc", "orvvcf::eq")
    gen_circuit(cd.vca_circuit(), cd.VCA_REST, cd.VCA_REST_HIST, cd.VCA_PARAMS, "vca_equations.inc", "orvvca::eq")
    for name, cached, exported, per_iteration in hoist_stats:
        print("%s: %d cached matrix operations (%d values kept), %d matrix operations per iteration" % (
            name, cached, exported, per_iteration))


if __name__ == "__main__":
    main()
