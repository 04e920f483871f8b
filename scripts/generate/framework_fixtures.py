#!/usr/bin/env python3
"""Writes the configuration and HTML fixtures of the office framework's end-to-end test
(tests/tarnel/FrameworkCorpusTest.cpp): a configuration file in tests/data/office/text
and an HTML page with a style sheet, a table and lists in tests/data/office/html."""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "office")

CFG = """# Settings of the nightly conversion service
[service]
name = nightly converter
workers = 4
queue = /var/spool/convert

[output]
format = pdf
paper = A4
margins = 20mm 15mm
# Pictures larger than this are scaled down
max_picture_pixels = 4000000
"""

HTML = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Quarterly report</title>
<style>body { font-family: serif } table { border-collapse: collapse } td, th { border: 1px solid #888; padding: 2px 6px }</style>
</head><body>
<h1>Quarterly report</h1>
<p>The second quarter closed with more orders than any quarter before it. The numbers below
are those of the regional offices, in thousands.</p>
<table><tr><th>Office</th><th>Orders</th><th>Returns</th></tr>
<tr><td>North</td><td>412</td><td>12</td></tr>
<tr><td>South</td><td>385</td><td>9</td></tr>
<tr><td>East</td><td>290</td><td>15</td></tr></table>
<h2>Next steps</h2>
<ul><li>Open the western office in August.</li><li>Hire two more drivers for the southern routes.</li></ul>
<ol><li>Review the returns policy.</li><li>Publish the report to the staff.</li></ol>
<p>Questions go to the planning group.</p>
</body></html>
"""


def main():
    os.makedirs(os.path.join(ROOT, "text"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "html"), exist_ok=True)
    with open(os.path.join(ROOT, "text", "settings.cfg"), "w") as f:
        f.write(CFG)
    with open(os.path.join(ROOT, "html", "report.html"), "w") as f:
        f.write(HTML)


if __name__ == "__main__":
    main()
