#!/usr/bin/python3
"""Parses an HTML file (UTF-8, a byte-order mark allowed) as a body fragment with
html5lib's strict parser; prints the first parse error and exits 1, else exits 0.

Usage: html5_strict_check.py FILE
"""
import sys

import html5lib

with open(sys.argv[1], encoding="utf-8-sig") as f:
    text = f.read()
try:
    html5lib.HTMLParser(strict=True).parseFragment(text)
except html5lib.html5parser.ParseError as e:
    print("parse error: %s" % e)
    sys.exit(1)
