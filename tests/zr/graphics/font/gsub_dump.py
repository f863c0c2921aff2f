"""Prints the contextual-alternates data of a font's GSUB table in the text
form that gsub_parser_test.cpp prints from our own records."""
import sys

from fontTools.ttLib import TTFont


def main(path):
    font = TTFont(path)
    gid = font.getGlyphID
    table = font["GSUB"].table
    calt = sorted({i for r in table.FeatureList.FeatureRecord if r.FeatureTag == "calt"
                   for i in r.Feature.LookupListIndex})
    print("calt", *calt)
    if not calt:
        return
    ids = lambda names: " ".join(str(gid(n)) for n in names)
    cov = lambda c: " ".join(str(g) for g in sorted(gid(n) for n in c.glyphs))
    recs = lambda rs: " ".join(f"{r.SequenceIndex}:{r.LookupListIndex}" for r in rs)
    classes = lambda cd: " ".join(f"{g}:{c}" for g, c in sorted((gid(n), c) for n, c in cd.classDefs.items() if c))

    def rules(prefix, sets, conv):
        for j, s in enumerate(sets):
            if s is None:
                continue
            for k, rule in enumerate(getattr(s, "ChainSubRule", None) or getattr(s, "ChainSubClassRule", None) or []):
                print(f"{prefix} set {j} rule {k} | {conv(rule.Backtrack)} | {conv(rule.Input)} | "
                      f"{conv(rule.LookAhead)} | {recs(rule.SubstLookupRecord)}")

    for i, lookup in enumerate(table.LookupList.Lookup):
        subtables = [s.ExtSubTable if lookup.LookupType == 7 else s for s in lookup.SubTable]
        kind = subtables[0].LookupType if lookup.LookupType == 7 and subtables else lookup.LookupType
        print("lookup", i, "type", kind)
        for s in subtables:
            if kind == 1:
                print("  single", " ".join(f"{gid(a)}>{gid(b)}" for a, b in sorted(s.mapping.items(),
                                                                                key=lambda p: gid(p[0]))))
        for s in [s for s in subtables if kind == 6 and s.Format == 1]:
            print("  chain1", cov(s.Coverage))
            rules("   ", s.ChainSubRuleSet, ids)
        for s in [s for s in subtables if kind == 6 and s.Format == 2]:
            print("  chain2", cov(s.Coverage), "|", classes(s.BacktrackClassDef), "|", classes(s.InputClassDef),
                  "|", classes(s.LookAheadClassDef))
            rules("   ", s.ChainSubClassSet, lambda v: " ".join(str(c) for c in v))
        for s in [s for s in subtables if kind == 6 and s.Format == 3]:
            print("  chain3", " / ".join(cov(c) for c in s.BacktrackCoverage), "|",
                  " / ".join(cov(c) for c in s.InputCoverage), "|",
                  " / ".join(cov(c) for c in s.LookAheadCoverage), "|", recs(s.SubstLookupRecord))


if __name__ == "__main__":
    main(sys.argv[1])
