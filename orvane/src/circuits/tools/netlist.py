"""Circuit description used by the equation generator.

A circuit is a list of unknowns, the rows that make them determinate (one
Kirchhoff row per node, one branch row per junction or capacitor voltage) and
the elements that contribute to those rows. Coefficients are kept as sums of
terms so that the generator can tell compile-time constants from values that
change per substep (capacitor conductances, parameters, inputs).
"""

import math

VT = 0.02586418638455146
INV_VT = 38.66350114911384
GMIN = 1e-12
EXP_M40 = 4.248354255291589e-18


class Coef:
    """Sum of terms; a term is a product of symbols (None for the constant)."""

    def __init__(self, terms=None):
        self.t = dict(terms or {})

    @staticmethod
    def of(x):
        if isinstance(x, Coef):
            return x
        if isinstance(x, str):
            return Coef({x: 1.0})
        return Coef({None: float(x)}) if x != 0 else Coef()

    def add(self, other, scale=1.0):
        other = Coef.of(other)
        for k, v in other.t.items():
            nv = self.t.get(k, 0.0) + scale * v
            self.t[k] = nv
        return self

    def mul(self, other):
        other = Coef.of(other)
        out = Coef()
        for k1, v1 in self.t.items():
            for k2, v2 in other.t.items():
                if k1 is None:
                    k = k2
                elif k2 is None:
                    k = k1
                else:
                    k = k1 + "*" + k2
                out.t[k] = out.t.get(k, 0.0) + v1 * v2
        return out

    def is_const(self):
        return all(k is None for k in self.t)

    def const(self):
        return self.t.get(None, 0.0)

    def empty(self):
        return all(v == 0.0 for v in self.t.values())

    def cxx(self):
        parts = []
        for k, v in self.t.items():
            if v == 0.0:
                continue
            if k is None:
                parts.append(repr(v))
            elif v == 1.0:
                parts.append(k)
            elif v == -1.0:
                parts.append("-" + k)
            else:
                parts.append("%r * %s" % (v, k))
        if not parts:
            return "0.0"
        return " + ".join(parts).replace("+ -", "- ")

    def evaluate(self, env):
        total = 0.0
        for k, v in self.t.items():
            if k is None:
                total += v
            else:
                total += v * eval(k, {}, env)
        return total


class Lin:
    """Node voltage: linear in the unknowns plus a (possibly symbolic) constant."""

    def __init__(self, vars=None, const=None):
        self.v = dict(vars or {})
        self.c = Coef.of(const if const is not None else 0)


class Junction:
    def __init__(self, name, volt, isat, inv_nvt, vcrit, floor, ne=None):
        self.name = name
        self.volt = volt  # Lin
        self.isat = isat
        self.inv = inv_nvt
        self.vcrit = vcrit
        self.floor = floor
        # Ecrit = n*Vt/(sqrt(2)*Ij), the value of exp(Vcrit/(n*Vt)).
        self.ecrit = None
        self.acrit = vcrit * inv_nvt
        self.ne = ne  # (ise, inv_nevt, floor) for the recombination term


class Circuit:
    def __init__(self, name):
        self.name = name
        self.vars = []
        self.var_index = {}
        self.nodes = {}
        self.rows = {}  # row name -> dict(lin={var: Coef}, k=Coef, nl=[(c, cur, {var: [(c, deriv)]})])
        self.row_order = []
        self.pivot = {}  # row name -> var index
        self.row_threshold = {}
        self.junctions = []
        self.devices = []  # (kind, name, data)
        self.caps = []  # (hist, farads, Lin voltage)
        self.branch_rows = []
        self.outputs = []

    # --- unknowns and nodes -------------------------------------------------
    def add_var(self, name):
        self.var_index[name] = len(self.vars)
        self.vars.append(name)
        return len(self.vars) - 1

    def node_var(self, name):
        """A node whose voltage is an unknown with its own Kirchhoff row."""
        i = self.add_var(name)
        self.nodes[name] = Lin({i: 1.0})
        self.add_row("kcl_" + name, i)
        return i

    def fixed(self, name, volts):
        self.nodes[name] = Lin({}, volts)

    def V(self, name):
        return self.nodes[name]

    def add_row(self, rname, pivot_var):
        self.rows[rname] = dict(lin={}, k=Coef(), nl=[])
        self.row_order.append(rname)
        self.pivot[rname] = pivot_var
        self.row_threshold[rname] = 1e-11

    def kcl(self, node):
        r = "kcl_" + node
        return r if r in self.rows else None

    def row_add_lin(self, rname, lin, scale):
        """Adds scale * lin to row rname (scale is a Coef or number)."""
        row = self.rows[rname]
        scale = Coef.of(scale)
        for var, c in lin.v.items():
            row["lin"].setdefault(var, Coef()).add(scale.mul(c))
        row["k"].add(scale.mul(lin.c))

    # --- elements -------------------------------------------------------------
    def conductance(self, a, b, g):
        """Current g*(Va - Vb) leaves a and enters b; g a number or symbol."""
        va, vb = self.V(a) if isinstance(a, str) else a, self.V(b) if isinstance(b, str) else b
        diff = Lin(dict(va.v), Coef().add(va.c))
        for k, c in vb.v.items():
            diff.v[k] = diff.v.get(k, 0.0) - c
        diff.c.add(vb.c, -1.0)
        if isinstance(a, str) and self.kcl(a):
            self.row_add_lin(self.kcl(a), diff, g)
        if isinstance(b, str) and self.kcl(b):
            self.row_add_lin(self.kcl(b), diff, Coef.of(g).mul(-1.0))

    def R(self, a, b, ohms):
        self.conductance(a, b, 1.0 / ohms)

    def source(self, node, volts, g):
        """A source of `volts` behind conductance g drawing g*(V - volts) out of node."""
        self.conductance(node, Lin({}, volts), g)

    def branch_var(self, name, plus, minus, plus_const=0.0):
        """Unknown tied to V(plus) - V(minus) by a branch row in volts."""
        i = self.add_var(name)
        rname = "br_" + name
        self.add_row(rname, i)
        self.row_add_lin(rname, Lin({i: 1.0}), 1.0)
        if plus is not None:
            self.row_add_lin(rname, self.V(plus) if isinstance(plus, str) else plus, -1.0)
        if minus is not None:
            self.row_add_lin(rname, self.V(minus) if isinstance(minus, str) else minus, 1.0)
        return i

    def cap(self, hist, farads, a, b, volt=None):
        """Capacitor from a to b; volt is the Lin of its voltage (default Va - Vb)."""
        if volt is None:
            va, vb = self.V(a), self.V(b) if b is not None else Lin()
            volt = Lin(dict(va.v), Coef().add(va.c))
            for k, c in vb.v.items():
                volt.v[k] = volt.v.get(k, 0.0) - c
            volt.c.add(vb.c, -1.0)
        self.caps.append((hist, farads, volt))
        g = "G%d" % hist
        hist_lin = Lin(dict(volt.v), Coef().add(volt.c).add("s[%d]" % hist, -1.0))
        if a is not None and self.kcl(a):
            self.row_add_lin(self.kcl(a), hist_lin, g)
        if b is not None and self.kcl(b):
            self.row_add_lin(self.kcl(b), hist_lin, Coef.of(g).mul(-1.0))

    def junction(self, name, volt, isat, inv_nvt, vcrit, floor, ij, ne=None):
        j = Junction(name, volt, isat, inv_nvt, vcrit, floor, ne)
        j.ecrit = 1.0 / (inv_nvt * math.sqrt(2.0) * ij)
        self.junctions.append(j)
        return j

    def nl(self, rname, coef, cur, partials):
        """Adds coef * current to a row; partials: list of (junction, deriv symbol)."""
        if rname is None:
            return
        dv = {}
        for j, dname in partials:
            for var, c in j.volt.v.items():
                dv.setdefault(var, []).append((c * coef, dname))
        self.rows[rname]["nl"].append((coef, cur, dv))

    def transistor(self, name, kind, c, b, e, jbe, jbc, model):
        """model: dict(bf, br, va (or None), ise, ...). kind 'npn' or 'pnp'.

        The device's ic/ib are currents into collector/base for an NPN and out
        of them for a PNP; the emitter carries their sum the other way.
        """
        self.devices.append(("bjt", name, dict(jbe=jbe, jbc=jbc, model=model)))
        sign = 1.0 if kind == "npn" else -1.0
        ic, ib = "ic_" + name, "ib_" + name
        pic = [(jbe, "dicbe_" + name), (jbc, "dicbc_" + name)]
        pib = [(jbe, "dibbe_" + name), (jbc, "dibbc_" + name)]
        self.nl(self.kcl(c), sign, ic, pic)
        self.nl(self.kcl(b), sign, ib, pib)
        self.nl(self.kcl(e), -sign, ic, pic)
        self.nl(self.kcl(e), -sign, ib, pib)

    def diode(self, name, anode, cathode, j):
        self.devices.append(("diode", name, dict(j=j)))
        self.nl(self.kcl(anode) if anode else None, 1.0, "f_" + j.name, [(j, "g_" + j.name)])
        self.nl(self.kcl(cathode) if cathode else None, -1.0, "f_" + j.name, [(j, "g_" + j.name)])
