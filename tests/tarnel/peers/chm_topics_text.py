#!/usr/bin/env python3
"""The text of the topics extract_chmLib wrote into a folder, in the order of the
folder's table of contents (its first .hhc file), every topic in name order without
one; each topic once, its markup, styles, scripts and title removed."""
import glob
import html
import os
import re
import sys

root = sys.argv[1]
names = []
for toc in sorted(glob.glob(os.path.join(root, "**", "*.hhc"), recursive=True))[:1]:
    with open(toc, encoding="latin-1") as f:
        names = re.findall(r'(?i)<param\s+name="Local"\s+value="([^"#]*)', f.read())
if not names:
    names = sorted(os.path.relpath(p, root) for p in glob.glob(os.path.join(root, "**", "*.htm*"), recursive=True))
seen = set()
for name in names:
    path = os.path.normpath(os.path.join(root, name.replace("\\", "/").lstrip("/")))
    if path in seen or not os.path.isfile(path):
        continue
    seen.add(path)
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    print(html.unescape(re.sub(r"(?s)<(style|script|title)\b.*?</\1>|<!--.*?-->|<[^>]+>", " ", text)))
