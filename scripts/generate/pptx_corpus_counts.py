#!/usr/bin/env python3
"""Counts the masters, layouts and slides of every presentation of the corpus as the
package's own lists give them, for the reader's corpus test to compare with.

Usage: pptx_corpus_counts.py CORPUS_DIR OUT_FILE

One row a file: "name masters layouts slides", or "name refused" for a file that is no
zip package or whose lists name a relationship the package does not have. Masters are
the entries of p:sldMasterIdLst, slides those of p:sldIdLst, layouts the distinct layout
file names the slides' relationships name (without either list: no parts at all).
"""
import posixpath
import re
import sys
import zipfile
from pathlib import Path
from xml.etree import ElementTree as ET

P = "{http://schemas.openxmlformats.org/presentationml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PR = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def read_xml(z, name):
    try:
        return ET.fromstring(z.read(name))
    except (KeyError, ET.ParseError):
        return None


def relations(z, name):
    root = read_xml(z, name)
    if root is None:
        return []
    return [(r.get("Id"), r.get("Type") or "", r.get("Target") or "", r.get("TargetMode") or "")
            for r in root.iter(PR + "Relationship")]


def counts(path):
    try:
        z = zipfile.ZipFile(path)
    except zipfile.BadZipFile:
        return None
    with z:
        pres = read_xml(z, "ppt/presentation.xml")
        if pres is None:
            return (0, 0, 0)
        slides = pres.find(P + "sldIdLst")
        masters = pres.find(P + "sldMasterIdLst")
        if slides is None or masters is None:
            return (0, 0, 0)
        rels = {i: (t, tg, m) for i, t, tg, m in relations(z, "ppt/_rels/presentation.xml.rels")}
        def rel(entry):
            r = rels.get(entry.get(R + "id"))
            return r if r and r[2].lower() != "external" else None
        master_list = list(masters)
        if any(rel(m) is None for m in master_list):
            return None
        layouts = set()
        slide_list = list(slides)
        for s in slide_list:
            r = rel(s)
            if r is None:
                return None
            name = posixpath.basename(r[1])
            for _, t, tg, m in relations(z, "ppt/slides/_rels/" + name + ".rels"):
                if "slideLayout" in t and m.lower() != "external":
                    layouts.add(posixpath.basename(tg))
                    break
        return (len(master_list), len(layouts), len(slide_list))


def main():
    corpus, out = Path(sys.argv[1]), Path(sys.argv[2])
    rows = []
    for f in sorted(corpus.iterdir()):
        if not re.search(r"\.ppt[xm]$", f.name, re.I):
            continue
        c = counts(f)
        rows.append(f.name + (" refused" if c is None else " %d %d %d" % c))
    out.write_text("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
