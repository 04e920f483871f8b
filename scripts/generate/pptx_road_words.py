#!/usr/bin/env python3
"""Lists, for every presentation of the corpus and of the fixtures, the words of the
a:t text of its slides' own top-level p:sp shapes (not hidden), in slide and shape
order, for the road test to find in order in the PDF's text. Groups, tables and
graphic frames are left out: their text is not drawn yet.

Usage: pptx_road_words.py OUT_FILE DIR...

One row a file: "name<TAB>slides<TAB>words" (the entries of p:sldIdLst; words separated
by blanks, the runs of a paragraph joined, as they are drawn), or "name<TAB>refused"
for a file that is no zip package or lacks its presentation part.
"""
import posixpath
import sys
import zipfile
from pathlib import Path
from xml.etree import ElementTree as ET

P = "{http://schemas.openxmlformats.org/presentationml/2006/main}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PR = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def read_xml(z, name):
    try:
        return ET.fromstring(z.read(name))
    except (KeyError, ET.ParseError):
        return None


def slide_words(root):
    words = []
    tree = root.find(P + "cSld/" + P + "spTree") if root is not None else None
    if tree is None:
        return words
    for sp in tree:
        if sp.tag != P + "sp":
            continue
        nv = sp.find(P + "nvSpPr/" + P + "cNvPr")
        if nv is not None and nv.get("hidden") in ("1", "true"):
            continue
        body = sp.find(P + "txBody")
        if body is None:
            continue
        for p in body.findall(A + "p"):
            # Runs and fields join as they are drawn; a line break parts words.
            text = ""
            for child in p:
                if child.tag in (A + "r", A + "fld"):
                    text += "".join(t.text or "" for t in child.iter(A + "t"))
                elif child.tag == A + "br":
                    text += " "
            words += text.split()
    return words


def deck_words(path):
    try:
        z = zipfile.ZipFile(path)
    except (zipfile.BadZipFile, OSError):
        return None
    with z:
        pres = read_xml(z, "ppt/presentation.xml")
        rels = read_xml(z, "ppt/_rels/presentation.xml.rels")
        if pres is None or rels is None:
            return None
        targets = {r.get("Id"): r.get("Target") for r in rels.findall(PR + "Relationship")}
        words = []
        ids = pres.findall(P + "sldIdLst/" + P + "sldId")
        for sid in ids:
            target = targets.get(sid.get(R + "id"))
            if not target:
                continue
            words += slide_words(read_xml(z, "ppt/slides/" + posixpath.basename(target)))
        return "%d\t%s" % (len(ids), " ".join(words))


def main():
    out, dirs = sys.argv[1], sys.argv[2:]
    rows = []
    for d in dirs:
        for path in sorted(Path(d).glob("*.pptx")):
            words = deck_words(path)
            rows.append("%s\t%s" % (path.name, "refused" if words is None else words))
    Path(out).write_text("\n".join(rows) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
