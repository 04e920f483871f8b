#!/usr/bin/python3
"""Reads declaration texts, one a line, and prints every line that tinycss2's parser
refuses (a parse error, a rule, or a declaration without a value), with the reason.

Usage: css_check.py <file>
"""
import sys

import tinycss2

with open(sys.argv[1], encoding="utf-8") as f:
    for line in f.read().splitlines():
        for item in tinycss2.parse_declaration_list(line, skip_comments=True, skip_whitespace=True):
            if item.type == "error":
                print("%s: %s" % (item.message, line))
            elif item.type != "declaration":
                print("not a declaration: %s" % line)
