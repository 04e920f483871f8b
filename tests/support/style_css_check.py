#!/usr/bin/python3
"""Parses the whole text of every <style> element of the HTML files in a folder with
tinycss2: the style sheet, the declarations of each rule and of each at-rule's block,
the rules inside @media and @supports, and the stray closing brackets the parser keeps
inside a selector or a value (it takes "a{} } b{}" as a rule named "} b"). Prints a line for every parse error (file, the
error and the text around it) and last "checked FILES files, STYLES style texts, RULES
rules"; exits 1 when there was an error.

Usage: style_css_check.py FOLDER
"""
import html.parser
import os
import sys

import tinycss2

GROUPS = ("media", "supports", "document")


class Styles(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.texts, self.open = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "style":
            self.open = []

    def handle_endtag(self, tag):
        if tag == "style" and self.open is not None:
            self.texts.append("".join(self.open))
            self.open = None

    def handle_data(self, data):
        if self.open is not None:
            self.open.append(data)


def stray(tokens, text, out):
    # A stray closing bracket ends no rule: the parser keeps it as an error token in the
    # selector or value it lands in.
    for token in tokens or ():
        if token.type == "error":
            out.append("%s at %d:%d near %r" % (token.message, token.source_line, token.source_column,
                                                around(text, token.source_line, token.source_column)))
        elif token.type in ("() block", "[] block", "{} block", "function"):
            stray(token.arguments if token.type == "function" else token.content, text, out)


def errors_of(nodes, text, out, counts):
    for node in nodes:
        if node.type == "declaration":
            stray(node.value, text, out)
        elif node.type == "error":
            out.append("%s at %d:%d near %r" % (node.message, node.source_line, node.source_column,
                                                around(text, node.source_line, node.source_column)))
        elif node.type == "qualified-rule":
            counts[0] += 1
            stray(node.prelude, text, out)
            errors_of(tinycss2.parse_declaration_list(node.content, skip_whitespace=True, skip_comments=True),
                      text, out, counts)
        elif node.type == "at-rule":
            counts[0] += 1
            stray(node.prelude, text, out)
            if node.content is None:
                continue
            if node.lower_at_keyword in GROUPS:
                errors_of(tinycss2.parse_rule_list(node.content, skip_whitespace=True, skip_comments=True),
                          text, out, counts)
            else:
                errors_of(tinycss2.parse_declaration_list(node.content, skip_whitespace=True, skip_comments=True),
                          text, out, counts)


def around(text, line, column):
    lines = text.split("\n")
    row = lines[line - 1] if 0 < line <= len(lines) else ""
    return row[max(0, column - 40):column + 40]


def main():
    folder = sys.argv[1]
    files = styles = 0
    counts = [0]
    failed = False
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".html"):
            continue
        files += 1
        with open(os.path.join(folder, name), encoding="utf-8-sig", errors="replace") as f:
            parser = Styles()
            parser.feed(f.read())
            parser.close()
        for text in parser.texts:
            styles += 1
            out = []
            errors_of(tinycss2.parse_stylesheet(text, skip_whitespace=True, skip_comments=True), text, out, counts)
            for line in out:
                failed = True
                print("%s: %s" % (name, line))
    print("checked %d files, %d style texts, %d rules" % (files, styles, counts[0]))
    sys.exit(1 if failed else 0)


main()
