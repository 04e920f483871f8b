#!/usr/bin/env python3
"""Writes tests/data/script/cellis-rules.tsv: every conditional-format rule of type
"cellIs" in the workbooks of the shared corpus (../shared/corpus/xlsx beside the source
tree, or the folder given as the first argument), one line per rule:

    workbook <TAB> worksheet part <TAB> n (the n-th cellIs rule of the part) <TAB> operator <TAB> formula

The formula is the rule's first <formula> element's text with XML references resolved;
tabs, line breaks and backslashes in it are written as \\t, \\n, \\r and \\\\. Workbooks
that are no readable zip package (encrypted, damaged) and parts that are no readable XML
are skipped. Rerun it instead of editing the file."""
import os
import sys
import zipfile
import xml.etree.ElementTree as ET

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "script", "cellis-rules.tsv")
MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def rules_of(workbook):
    try:
        package = zipfile.ZipFile(workbook)
        names = package.namelist()
    except (zipfile.BadZipFile, OSError, ValueError):
        return []
    found = []
    parts = sorted(n for n in names if n.startswith("xl/worksheets/") and n.endswith(".xml"))
    for part in parts:
        try:
            root = ET.fromstring(package.read(part))
        except (ET.ParseError, KeyError, zipfile.BadZipFile, OSError, ValueError, RuntimeError):
            continue
        number = 0
        for rule in root.iter():
            if local(rule.tag) != "cfRule" or not rule.tag.startswith("{" + MAIN_NS + "}"):
                continue
            if rule.get("type") != "cellIs":
                continue
            number += 1
            formulas = [e for e in rule if local(e.tag) == "formula"]
            formula = (formulas[0].text or "") if formulas else ""
            found.append((part, number, rule.get("operator", ""), formula))
    return found


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared", "corpus", "xlsx")
    lines = []
    for name in sorted(os.listdir(corpus)):
        path = os.path.join(corpus, name)
        if not os.path.isfile(path):
            continue
        for part, number, operator, formula in rules_of(path):
            lines.append("\t".join([name, part, str(number), operator, escape(formula)]))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8", newline="\n") as f:
        for line in lines:
            f.write(line + "\n")
    print(f"{len(lines)} rules written to {os.path.relpath(OUT, ROOT)}")


main()
