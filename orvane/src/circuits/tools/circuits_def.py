"""The three circuits of the voice: envelopes, ladder filter and amplifier."""

from netlist import Circuit, Lin, INV_VT, VT

INV_DIODE = 22.068208418443973
FLOOR_T = -1.0345674553820585
FLOOR_D = -1.8125621818293665


def bjt_junctions(c, name, vbe, vbc, isat, br, vc_be, vc_bc, ij_be=None, ij_bc=None, ne=None):
    jbe = c.junction(name + "be", vbe, isat, INV_VT, vc_be, FLOOR_T, ij_be or isat, ne)
    jbc = c.junction(name + "bc", vbc, isat, INV_VT, vc_bc, FLOOR_T, ij_bc or isat * (1.0 + 1.0 / br))
    return jbe, jbc


# ----------------------------------------------------------------------------
# Envelope generators
# ----------------------------------------------------------------------------

ENV_A = dict(isat=1.434e-14, bf=124.0, br=1.0, vc1=0.720944899162201, vc2=0.7030172112922721)
ENV_B = dict(isat=7.541e-15, bf=118.8, br=2.3, vc1=0.7375677609530219, vc2=0.7282304444967338)
ENV_C = dict(isat=2e-13, bf=5000.0, br=5.0, vc1=0.6527859261500799, vc2=0.6480703274232394)
ENV_D = dict(isat=2.52e-9, vc=0.7412606857442852)

ENV_NODES_SHARED = ["gateRc", "g1Base", "g1Col", "g2Base", "gateBus", "gateDiv", "trigBus",
                    "aTrig", "fTrig", "relSw", "relBus"]
ENV_NODES_GEN = ["Steer", "CmpBase", "CmpCol", "FfBase", "Ff", "SrcBase", "SrcCol", "AttPot", "Cap",
                 "FolEm", "DecBase", "DecEm", "LvlEm", "LvlBase", "LvlCol", "BufBase", "Out", "Peak"]
ENV_NODES_OUT = ["aBufCol", "aBufMid", "aAuxBase", "aAuxCol", "aAuxEm", "fBufCol", "fBufEm"]


def env_circuit():
    c = Circuit("env")
    c.fixed("gnd", 0.0)
    c.fixed("p10", 10.0)
    c.fixed("m10", -10.0)
    c.fixed("aux544", 5.44)
    c.fixed("gate", "vin")
    for n in ENV_NODES_SHARED:
        c.node_var(n)
    for x in "af":
        for n in ENV_NODES_GEN:
            c.node_var(x + n)
    for n in ENV_NODES_OUT:
        c.node_var(n)
    # Trigger capacitor voltages: V(xFfBase) - V(xTrig).
    c.branch_var("aTrigCap", "aFfBase", "aTrig")
    c.branch_var("fTrigCap", "fFfBase", "fTrig")

    def jvar(name, plus, minus):
        i = c.branch_var(name, plus, minus)
        return Lin({i: 1.0})

    def npn(name, col, base, em, m):
        vbe = c.V(base) if em == "gnd" else jvar(name + "_vbe", base, em)
        vbc = jvar(name + "_vbc", base, col)
        jbe, jbc = bjt_junctions(c, name, vbe, vbc, m["isat"], m["br"], m["vc1"], m["vc2"])
        c.transistor(name, "npn", col, base, em, jbe, jbc, dict(m, form="em"))

    def pnp(name, col, base, em, m):
        veb = jvar(name + "_veb", em, base)
        vcb = jvar(name + "_vcb", col, base)
        jbe, jbc = bjt_junctions(c, name, veb, vcb, m["isat"], m["br"], m["vc1"], m["vc2"])
        c.transistor(name, "pnp", col, base, em, jbe, jbc, dict(m, form="em"))

    def diode(name, anode, cathode):
        v = jvar(name + "_v", anode, cathode)
        j = c.junction(name, v, ENV_D["isat"], INV_DIODE, ENV_D["vc"], FLOOR_D, ENV_D["isat"])
        c.diode(name, anode, cathode, j)

    R = c.R
    R("gate", "gateRc", 30e3)
    c.cap(1, 33e-9, "gateRc", None)
    R("gateRc", "g1Base", 15e3)
    npn("QG1", "g1Col", "g1Base", "gnd", ENV_A)
    R("g1Col", "p10", 10e3)
    R("g1Col", "g2Base", 10e3)
    R("g1Col", "aSteer", 10e3)
    R("g1Col", "fSteer", 10e3)
    npn("QG2", "gateBus", "g2Base", "gnd", ENV_A)
    R("gateBus", "gateDiv", 33e3)
    R("gateDiv", "p10", 10e3)
    R("gateBus", "trigBus", 1.0)
    R("trigBus", "aTrig", 10e3)
    R("trigBus", "fTrig", 10e3)
    c.cap(3, 15e-9, "aFfBase", "aTrig", Lin({c.var_index["aTrigCap"]: 1.0}))
    c.cap(4, 15e-9, "fFfBase", "fTrig", Lin({c.var_index["fTrigCap"]: 1.0}))
    R("gateBus", "relSw", 1.5e3)
    c.conductance("relSw", "relBus", "p[8]")
    diode("DA4", "aCap", "relBus")
    diode("DF4", "fCap", "relBus")

    gen = {
        "a": dict(src=510.0, fol=4.7e3, out=6.8e3, peak=16e3, hist=2, att=0, dec=1, lv=2, lg=3, Q="QA", D="DA"),
        "f": dict(src=560.0, fol=47e3, out=5.6e3, peak=15e3, hist=0, att=4, dec=5, lv=6, lg=7, Q="QF", D="DF"),
    }
    for x, g in gen.items():
        Q, D = g["Q"], g["D"]
        diode(D + "1", x + "Steer", x + "CmpBase")
        npn(Q + "1", x + "CmpCol", x + "CmpBase", "gnd", ENV_A)
        R(x + "CmpCol", "p10", 10e3)
        R(x + "CmpCol", x + "FfBase", 10e3)
        npn(Q + "2", x + "Ff", x + "FfBase", "gnd", ENV_A)
        R(x + "Ff", x + "CmpBase", 33e3)
        R(x + "Ff", x + "SrcBase", 3.3e3)
        R(x + "SrcBase", "p10", g["src"])
        pnp(Q + "3", x + "SrcCol", x + "SrcBase", "p10", ENV_B)
        R(x + "SrcCol", x + "AttPot", 100.0)
        c.conductance(x + "AttPot", x + "Cap", "p[%d]" % g["att"])
        c.cap(g["hist"], 10e-6, x + "Cap", None)
        npn(Q + "4", "p10", x + "Ff", x + "FolEm", ENV_A)
        R(x + "FolEm", "gnd", 10e3)
        R(x + "FolEm", x + "DecBase", g["fol"])
        npn(Q + "5", x + "LvlEm", x + "DecBase", x + "DecEm", ENV_A)
        c.conductance(x + "DecEm", x + "Cap", "p[%d]" % g["dec"])
        R(x + "LvlEm", "p10", 27e3)
        diode(D + "2", x + "LvlEm", "gateBus")
        pnp(Q + "6", x + "LvlCol", x + "LvlBase", x + "LvlEm", ENV_B)
        c.source(x + "LvlBase", "p[%d]" % g["lv"], "p[%d]" % g["lg"])
        R(x + "LvlCol", "gnd", 100.0)
        R(x + "Cap", x + "BufBase", 10e3)
        R(x + "Out", x + "Peak", g["out"])
        R(x + "Peak", "m10", g["peak"])
        diode(D + "3", x + "Peak", x + "CmpBase")
        if x == "f":
            R("fLvlBase", "m10", 150e3)

    npn("QA7", "aBufCol", "aBufBase", "aBufMid", ENV_A)
    npn("QA8", "aBufCol", "aBufMid", "aOut", ENV_A)
    R("aBufCol", "p10", 560.0)
    R("aOut", "aAuxBase", 68e3)
    npn("QA9", "aAuxCol", "aAuxBase", "aAuxEm", ENV_C)
    R("aAuxEm", "gnd", 3e3)
    R("aAuxEm", "m10", 270e3)
    R("aAuxCol", "aux544", 1e3)

    npn("QF7", "fBufCol", "fBufBase", "fOut", ENV_A)
    pnp("QF8", "fOut", "fBufCol", "fBufEm", ENV_B)
    R("fBufEm", "p10", 560.0)
    R("fOut", "gnd", 10e3)

    # Kirchhoff rows in amperes, except the nodes whose only elements are
    # resistors, capacitors and the panel conductances: those rows are divided
    # by the node's total conductance (at the construction panel and a step
    # ratio of 1), so that their acceptance reads in volts.
    env = {"p": ENV_PARAMS, "s": [0.0] * 5, "vin": 0.0}
    for h, farads, _ in c.caps:
        env["G%d" % h] = 2.0 * farads * 44100.0
    for rname in c.row_order:
        row = c.rows[rname]
        if not rname.startswith("kcl_") or row["nl"]:
            continue
        total = row["lin"][c.pivot[rname]].evaluate(env)
        c.row_threshold[rname] = 1e-11 * total
    return c


# ----------------------------------------------------------------------------
# Ladder filter
# ----------------------------------------------------------------------------

VCF_LADDER = dict(isat=2e-13, bf=5000.0, br=5.0, va=None, ise=None, ne=None,
                  vc_be=0.6527859261500799, vc_bc=0.6480703274232394, ij_be=2e-13, ij_bc=2.4e-13)
VCF_OUTPUT = dict(isat=2e-13, bf=5000.0, br=5.0, va=100.0, ise=1e-13, ne=1.35,
                  vc_be=0.8730761983261021, vc_bc=0.6944127282916388, ij_be=4e-17, ij_bc=4e-14)
VCF_SINK = dict(isat=2.39e-14, bf=5000.0, br=5.0, va=100.0, ise=1.195e-14, ne=1.35,
                vc_be=0.9280230821951349, vc_bc=0.7493596121606715, ij_be=4.78e-18, ij_bc=4.78e-15)
VCF_SHIFTER = dict(isat=7.541e-15, bf=118.8, br=2.3, va=115.0, ise=6.146e-14, ne=1.382,
                   vc_be=0.8611323959430954, vc_bc=0.7591102777500086,
                   ij_be=6.347643097643098e-17, ij_bc=3.2786956521739135e-15)
NE_FLOOR = {1.35: -1.396666064765779, 1.382: -1.4297722233380048}


def vcf_circuit():
    c = Circuit("vcf")
    c.fixed("gnd", 0.0)
    c.fixed("rail", 9.8)
    c.fixed("m10", -10.0)
    for i in range(33):
        c.node_var("N%d" % i)
    V = c.V

    def N(i):
        return "N%d" % i

    # Capacitor voltages 33..41.
    capvars = [(33, 3, 6, 16), (34, 4, 7, 11), (35, 5, 7, 19), (36, 6, 8, 12), (37, 7, 9, 13),
               (38, 8, 10, 14), (39, 9, 11, 18), (40, 10, 20, 25), (41, 11, 22, 28)]
    for idx, hist, a, b in capvars:
        assert c.branch_var("C%d" % hist, N(a), N(b)) == idx
    # Junction variables 42..63.
    jdefs = [("QL0be", 0, 7), ("QL0bc", 0, "rail"), ("QR0be", 0, 11), ("QL1be", 1, 8), ("QL1bc", 1, 7),
             ("QR1be", 1, 12), ("QR1bc", 1, 11), ("QL2be", 2, 9), ("QL2bc", 2, 8), ("QR2be", 2, 13),
             ("QR2bc", 2, 12), ("QL3be", 3, 10), ("QL3bc", 3, 9), ("QR3be", 3, 14), ("QR3bc", 3, 13),
             ("QILbe", 21, 5), ("QILbc", 21, 10), ("QIRbe", 16, 5), ("QIRbc", 16, 14), ("QSbc", 17, 23),
             ("QPeb", 17, 32), ("QPcb", 24, 32)]
    for k, (name, a, b) in enumerate(jdefs):
        assert c.branch_var("v" + name, N(a), b if isinstance(b, str) else N(b)) == 42 + k
    # Output stage bases: QA base = N31 + v64 (= N26 + v65), QD base = N31 + v66,
    # QB base = 9.8 + v67 (= N27 + v68), QC base = 9.8 + v69.
    for k, name in enumerate(["vQAbc", "vQAbe", "vQDbc", "vQBbc", "vQBbe", "vQCbc"]):
        assert c.add_var(name) == 64 + k
    c.nodes["bQA"] = Lin({31: 1.0, 64: 1.0})
    c.nodes["bQD"] = Lin({31: 1.0, 66: 1.0})
    c.nodes["bQB"] = Lin({67: 1.0}, 9.8)
    c.nodes["bQC"] = Lin({69: 1.0}, 9.8)
    c.add_row("kcl_bQA", 64)
    c.add_row("kcl_bQD", 66)
    c.add_row("kcl_bQB", 67)
    c.add_row("kcl_bQC", 69)
    c.add_row("tie_QA", 65)
    c.row_add_lin("tie_QA", Lin({31: 1.0, 64: 1.0, 26: -1.0, 65: -1.0}), 1.0)
    c.add_row("tie_QB", 68)
    c.row_add_lin("tie_QB", Lin({67: 1.0, 27: -1.0, 68: -1.0}, 9.8), 1.0)

    R = c.R
    R("rail", N(15), 47.0)
    c.cap(1, 50e-6, N(15), None)
    R("rail", N(0), 220.0)
    for i in range(4):
        R(N(i), N(i + 1), 150.0)
    R(N(4), "gnd", 200.0)
    c.cap(0, 200e-6, N(4), None)
    R(N(4), N(16), 470.0)
    R(N(4), N(29), 220.0)
    R(N(29), N(21), 500.0)
    c.source(N(6), "vin", "p[5]")
    caps = {3: 10e-6, 4: 100e-9, 5: 220e-9, 6: 100e-9, 7: 100e-9, 8: 100e-9, 9: 220e-9, 10: 220e-9, 11: 10e-6}
    for idx, hist, a, b in capvars:
        c.cap(hist, caps[hist], N(a), N(b), Lin({idx: 1.0}))
    c.conductance(N(28), N(21), "p[0]")
    R(N(5), N(23), 680.0)
    c.source(N(17), "p[3]", "p[4]")
    c.source(N(32), "p[1]", "p[2]")
    c.cap(2, 470e-12, N(32), None)
    R(N(24), "m10", 390.0)
    R(N(18), "gnd", 47e3)
    R(N(19), "gnd", 47e3)
    R(N(18), "bQA", 1.5e3)
    R(N(19), "bQB", 1.5e3)
    R(N(26), "bQD", 1.5e3)
    R(N(27), "bQC", 1.5e3)
    R(N(26), "m10", 220e3)
    R(N(27), "m10", 100e3)
    R(N(30), "m10", 1e3)
    R(N(31), N(22), 1e3)
    R(N(22), N(15), 470.0)
    R(N(31), N(25), 33e3)
    R(N(20), "gnd", 820.0)

    def jl(i):
        return Lin({i: 1.0})

    def bjt(name, kind, col, base, em, vbe, vbc, m, shared_bc=None):
        ne = None
        if m["ne"]:
            ne = (m["ise"], 1.0 / (m["ne"] * VT), NE_FLOOR[m["ne"]])
        jbe = c.junction(name + "be", vbe, m["isat"], INV_VT, m["vc_be"], FLOOR_T, m["ij_be"], ne)
        jbc = shared_bc or c.junction(name + "bc", vbc, m["isat"], INV_VT, m["vc_bc"], FLOOR_T, m["ij_bc"])
        c.transistor(name, kind, col, base, em, jbe, jbc, dict(m, form="gp"))
        return jbc

    shared = bjt("QL0", "npn", "rail", N(0), N(7), jl(42), jl(43), VCF_LADDER)
    bjt("QR0", "npn", "rail", N(0), N(11), jl(44), None, VCF_LADDER, shared)
    v = 45
    for stage, (cl, el, cr, er) in enumerate([(7, 8, 11, 12), (8, 9, 12, 13), (9, 10, 13, 14)]):
        bjt("QL%d" % (stage + 1), "npn", N(cl), N(stage + 1), N(el), jl(v), jl(v + 1), VCF_LADDER)
        bjt("QR%d" % (stage + 1), "npn", N(cr), N(stage + 1), N(er), jl(v + 2), jl(v + 3), VCF_LADDER)
        v += 4
    bjt("QIL", "npn", N(10), N(21), N(5), jl(57), jl(58), VCF_LADDER)
    bjt("QIR", "npn", N(14), N(16), N(5), jl(59), jl(60), VCF_LADDER)
    bjt("QS", "npn", N(23), N(17), "gnd", V(N(17)), jl(61), VCF_SINK)
    bjt("QP", "pnp", N(24), N(32), N(17), jl(62), jl(63), VCF_SHIFTER)
    bjt("QA", "npn", N(31), "bQA", N(26), jl(65), jl(64), VCF_OUTPUT)
    bjt("QD", "npn", N(31), "bQD", N(30), Lin({31: 1.0, 66: 1.0, 30: -1.0}), jl(66), VCF_OUTPUT)
    bjt("QB", "npn", "rail", "bQB", N(27), jl(68), jl(67), VCF_OUTPUT)
    bjt("QC", "npn", "rail", "bQC", N(30), Lin({69: 1.0, 30: -1.0}, 9.8), jl(69), VCF_OUTPUT)
    return c


VCF_REST = [
    7.686262707672754, 6.245081472338362, 4.803903519885242, 3.3627288509774758, 1.9215574662776742,
    1.4190691860058713, -2.18004220042635e-10, 7.183803000756205, 5.742616592627833, 4.301433467958753,
    2.8602536268414775, 7.183800263489722, 5.742613855360494, 4.301430730699004, 2.8602508895753043,
    9.532763538252937, 1.92155231949587, 0.5751632636200987, -0.008149341871118241, -0.012877894307756153,
    4.475003550408472e-11, 1.9215495824787672, 6.860398922194175, 1.3445958962112727, -9.986260877169347,
    1.1745167552191251, -0.5079893037576072, -0.5285129080698293, 1.921549546139294, 1.921555057337925,
    -1.1397153579508226, 1.174516756635157, 0.0014572472429890016, -1.9215523197142905,
    2.7372657770061527e-06, 7.196680895062812, 2.7372654704962583e-06, 2.737265216165416e-06,
    2.7372650753747363e-06, 7.191949605358278, -1.1745167551743316, 4.938849376049737, 0.5024597069192555,
    -2.113737292327361, 0.5024624441840763, 0.5024648797104363, -0.9387215284133534, 0.5024676169777136,
    -0.9387187911485169, 0.5024700519239574, -0.9387130727442915, 0.5024727891881847, -0.9387103354770109,
    0.5024752241359903, -0.938704616984985, 0.5024779614011423, -0.9387018797207146, 0.5024803964729262,
    -0.9387040443616905, 0.5024831334899748, -0.9386985700803351, -0.7694326325927242, 0.5737060163769682,
    -9.98771812441669, -1.1829261838914369, 0.4995798765035698, -1.692323576487894, -9.813288890934222,
    0.5152240171319669, -10.334449621008273,
]
VCF_REST_HIST = [1.9215574662776667, 9.532763538252945, 0.001457246207519246, -1.9215523197142823,
                 2.737265812672991e-06, 7.196680895062753, 2.737265519669759e-06, 2.7372652515427756e-06,
                 2.7372650753172787e-06, 7.191949605358188, -1.1745167551744033, 4.938849376051906]
VCF_PARAMS = [2.105263157894737e-05, 0.0, 0.0005813265333227083, 0.85, 0.0001319609395618897, 4e-4]

# ----------------------------------------------------------------------------
# Amplifier
# ----------------------------------------------------------------------------

VCA_A = dict(isat=2e-13, bf=5000.0, br=5.0, vc1=0.6527859261500799, vc2=0.6480703274232394)
VCA_B = dict(isat=6.545e-15, bf=105.5, br=1.62, vc1=0.7412315108889712, vc2=0.7287973506541128)


def vca_circuit():
    c = Circuit("vca")
    c.fixed("gnd", 0.0)
    c.fixed("rail", 9.8)
    c.fixed("m1", -1.0)
    c.fixed("audio", "vin")
    c.fixed("control", "p[0]")
    for i in range(21):
        c.node_var("N%d" % i)

    def N(i):
        return "N%d" % i

    assert c.branch_var("C1", N(3), N(8)) == 21
    assert c.branch_var("C2", N(4), N(7)) == 22
    assert c.branch_var("C3", N(6), "rail") == 23
    jdefs = [("Q1be", 4, 12), ("Q1bc", 4, 1), ("Q2be", 0, 12), ("Q2bc", 0, 2), ("Q3be", 5, 13), ("Q3bc", 5, 9),
             ("Q4eb", 15, 6), ("Q4cb", 11, 6), ("Q5eb", 14, 2), ("Q5cb", 10, 2), ("Q6eb", 16, 1), ("Q6cb", 3, 1),
             ("D2", 3, "rail")]
    for k, (name, a, b) in enumerate(jdefs):
        assert c.branch_var("v" + name, N(a), b if isinstance(b, str) else N(b)) == 24 + k

    R = c.R
    c.cap(0, 200e-6, N(0), None, Lin({0: 1.0}))
    c.cap(1, 10e-6, N(3), N(8), Lin({21: 1.0}))
    c.cap(2, 220e-9, N(4), N(7), Lin({22: 1.0}))
    c.cap(3, 200e-6, N(6), "rail", Lin({23: 1.0}))
    R("control", N(5), 68e3)
    R("audio", N(7), 33e3)
    R(N(0), "gnd", 510.0)
    R(N(0), N(4), 820.0)
    R(N(0), N(20), 120.0)
    R(N(1), N(17), 100.0)
    R(N(2), N(18), 100.0)
    R(N(17), N(20), 235.0)
    R(N(18), N(20), 235.0)
    R(N(6), N(20), 160.0)
    R(N(6), "rail", 120.0)
    R(N(3), "gnd", 680.0)
    R(N(10), "gnd", 680.0)
    R(N(9), N(12), 1e3)
    R(N(15), "rail", 68.0)
    R(N(11), N(14), 68.0)
    R(N(11), N(16), 68.0)
    R(N(13), "m1", 27e3)
    c.conductance(N(13), "gnd", 0.0003)
    R(N(8), N(19), 1e3)
    R(N(19), "gnd", 4.7e3)

    def jl(i):
        return Lin({i: 1.0})

    def bjt(name, kind, col, base, em, vj1, vj2, m):
        jbe = c.junction(name + "be", jl(vj1), m["isat"], INV_VT, m["vc1"], FLOOR_T, m["isat"])
        jbc = c.junction(name + "bc", jl(vj2), m["isat"], INV_VT, m["vc2"], FLOOR_T, m["isat"] * (1 + 1 / m["br"]))
        c.transistor(name, kind, col, base, em, jbe, jbc, dict(m, form="em"))

    bjt("Q1", "npn", N(1), N(4), N(12), 24, 25, VCA_A)
    bjt("Q2", "npn", N(2), N(0), N(12), 26, 27, VCA_A)
    bjt("Q3", "npn", N(9), N(5), N(13), 28, 29, VCA_A)
    bjt("Q4", "pnp", N(11), N(6), N(15), 30, 31, VCA_B)
    bjt("Q5", "pnp", N(10), N(2), N(14), 32, 33, VCA_B)
    bjt("Q6", "pnp", N(3), N(1), N(16), 34, 35, VCA_B)
    d1 = c.junction("D1", Lin({3: -1.0}), 2.52e-9, INV_DIODE, 0.7412606857442852, FLOOR_D, 2.52e-9)
    c.diode("D1", None, N(3), d1)
    d2 = c.junction("D2", jl(36), 2.52e-9, INV_DIODE, 0.7412606857442852, FLOOR_D, 2.52e-9)
    c.diode("D2", N(3), None, d2)

    # Row scales: the listed nodes are divided by their total conductance.
    def scale(node, s):
        c.row_threshold["kcl_" + node] = 1e-11 / s

    scale("N0", 1.0 / 17.651513629842181)
    scale("N6", 1.0 / 17.64)
    scale("N7", 1.0 / 0.019404)
    scale("N8", 1.0 / 0.882)
    scale("N17", 1.0 / (1 / 100.0 + 1 / 235.0))
    scale("N18", 1.0 / (1 / 100.0 + 1 / 235.0))
    scale("N19", 1.0 / (1 / 1000.0 + 1 / 4700.0))
    scale("N20", 1.0 / (1 / 120.0 + 2 / 235.0 + 1 / 160.0))
    return c


VCA_REST = [
    5.325237903376033, 6.39390433805221, 6.393182427145663, 3.1877361389889165, 5.325140362796456,
    4.095475000290722, 8.42541388741633, 0.0, 0.0, 3.568954683277556, 3.194355947141261, 7.421721781175662,
    4.76096207324482, 3.5099349433937417, 7.0992583610571085, 9.149634699116017, 7.099926616807406,
    6.448936971322444, 6.448430556208897, 0.0, 6.5782636595074955, 3.1877361389889165, 5.325140362796456,
    -1.3745861125836711, 0.5641782895516357, -1.068763975255754, 0.5642758301312129, -1.0679445237696301,
    0.5855400568969799, 0.5265203170131657, 0.7242208116996871, -1.0036921062406687, 0.7060759339114455,
    -3.1988264800044024, 0.7060222787551957, -3.2061681990632933, -6.612263861011085,
]
VCA_REST_HIST = [5.325237903376033, 3.1877361389889165, 5.325140362796456, -1.3745861125836711]
VCA_PARAMS = [6.0]

ENV_PARAMS = [1 / 47000, 1 / 47000, 5.0, 1 / 5875, 1 / 47000, 1 / 47000, 5.0, 1 / 7200, 1e-9]
