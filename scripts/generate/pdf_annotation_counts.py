#!/usr/bin/env python3
"""Prints, for each PDF named, what qpdf --json lists in it: its Link annotations, its
widget annotations, and the widgets the reader writes as form elements (text fields, /FT
/Tx or none, with a value, and buttons; neither Hidden nor NoView). The table of
tests/vyk/htoffice/pdf/PDFAnnotationCorpusTest.cpp comes from it:
    scripts/generate/pdf_annotation_counts.py ../shared/corpus/pdf/annotation-*.pdf ...
"""
import json
import subprocess
import sys


def counts(path):
    out = subprocess.run(["qpdf", "--json=2", path], capture_output=True).stdout
    doc = json.loads(out or b"{}")
    objects = doc["qpdf"][1] if "qpdf" in doc else {}

    def resolve(value):
        if isinstance(value, str) and value.endswith(" R"):
            obj = objects.get("obj:" + value, {})
            return obj.get("value", obj.get("stream", {}).get("dict"))
        return value

    links = widgets = shown = 0
    for page in doc.get("pages", []):
        for annot in resolve(resolve(page["object"]).get("/Annots", [])) or []:
            annot = resolve(annot)
            if not isinstance(annot, dict):
                continue
            subtype = annot.get("/Subtype")
            if subtype == "/Link":
                links += 1
            if subtype != "/Widget":
                continue
            widgets += 1
            flags = resolve(annot.get("/F", 0))
            if isinstance(flags, int) and flags & 0x22:
                continue
            kind = annot.get("/FT", "")
            value = resolve(annot.get("/V", ""))
            if kind == "/Btn" or (kind in ("", "/Tx") and value not in ("", "u:", "b:")):
                shown += 1
    return links, widgets, shown


for name in sys.argv[1:]:
    print(name, *counts(name))
