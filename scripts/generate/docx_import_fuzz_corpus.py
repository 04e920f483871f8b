#!/usr/bin/python3
"""Writes the seeds of the DOCX HTML import's fuzz corpus, tests/data/fuzz/docx-import:
HTML documents of paragraphs, inline formatting, breaks and control characters, links
around text and around blocks, nested lists, inline-block rows, tables (row and column
spans from the start and from mid-row, spans across row groups, col widths, captions
without rows, huge, zero and negative spans, nested tables), pictures (PNG and SVG data
addresses, floats, percentage widths in cells), inline svg naming a local file and an
address, positioned groups, and elements nested 5,000 deep (one seed of them short
enough to be read whole). Fixed content, so the
files are the same on every run.

Usage: docx_import_fuzz_corpus.py
"""
import base64
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "docx-import")


def png(width, height):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + b"\x80" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def data_url(kind, data):
    return "data:%s;base64,%s" % (kind, base64.b64encode(data).decode("ascii"))


SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" '
       'fill="red"/></svg>')
PNG = data_url("image/png", png(40, 20))


def page(body):
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>%s</body></html>\n" % body


SEEDS = {
    "paragraphs": page("<p>one <b>two</b> <i>three</i><br>four\x01five</p>\n  <div>six</div>"
                       "<p style=\"margin-left:40px;background:#ff8000;text-align:center\">seven</p>"),
    "links": page("<p><a href=\"http://x.test/\">go</a> <a>none</a> <a href=\"javascript:alert(1)\">js</a></p>"
                  "<a href=\"data:text/html,x\"><div>one</div><div>two<a href=\"vbscript:x\"><p>in</p></a></div></a>"),
    "lists": page("<ol><li>a<ul><li>b</li><li>c<ol type=\"i\"><li>d</li></ol></li></ul></li></ol><li>loose</li>"
                  "<ul style=\"list-style-type:square\"><li>e</li></ul>"),
    "inline-rows": page("<span>a</span><span><div>b</div></span><span>c</span><span>d</span>"
                        "<p><span>x</span><span style=\"display:inline-block\"><div>y</div></span><span>z</span></p>"),
    "tables": page("<table style=\"width:50%\" align=\"center\"><caption>cap</caption><col width=\"120\"><col>"
                   "<thead><tr><th rowspan=\"2\">a</th><th>b</th><th colspan=\"2\" rowspan=\"3\">c</th></tr></thead>"
                   "<tbody><tr><td>d</td></tr><tr><td>e</td><td rowspan=\"2\">f</td></tr></tbody>"
                   "<tfoot><tr><td></td><td>g</td></tr></tfoot></table>"
                   "<table><caption>only a caption</caption></table>"
                   "<table style=\"width:200px\"><tr><td><table><tr><td rowspan=\"2\">in</td></tr><tr><td>x</td></tr>"
                   "</table></td></tr></table>"),
    "hostile-spans": page("<table><tr><td colspan=\"40000\" rowspan=\"2\">a</td><td colspan=\"5\" rowspan=\"9\">b</td>"
                          "<td rowspan=\"99999999999\">c</td></tr><tr><td colspan=\"0\" rowspan=\"-4\">d</td>"
                          "<td colspan=\"-1\">e</td><td colspan=\"x\" rowspan=\"\">f</td></tr>"
                          "<tr><td colspan=\"32768\">g</td><td colspan=\"2\" rowspan=\"2\">h</td></tr>"
                          "<tr><td>i</td></tr></table>"
                          "<table><col width=\"1e308\"><col width=\"-5\"><col width=\"12px\"><tr><td>j</td></tr></table>"
                          "<tr><td>row outside a table</td></tr><td>cell outside a row</td>"),
    "pictures": page("<p><img src=\"%s\" style=\"width:100px;height:50px\"><img src=\"%s\" style=\"float:left\">"
                     "<img src=\"%s\" style=\"float:right;width:10px\"><img src=\"%s\"><img src=\"data:image/png;"
                     "base64,AAAA\"></p><table><tr><td style=\"width:300px\"><img src=\"%s\" style=\"width:50%%;"
                     "max-width:80px\"></td></tr></table>"
                     % (PNG, PNG, PNG, data_url("image/svg+xml", SVG.encode()), data_url("image/png", png(400, 200)))),
    "svg": page("<p>x<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" "
                "height=\"40\" viewBox=\"0 0 400 400\"><text>hidden</text><image xlink:href=\"/etc/passwd\" width=\"20\" "
                "height=\"20\"/><image href=\"http://127.0.0.1:9/x.png\" width=\"20\" height=\"20\"/></svg>"
                "<svg viewBox=\"0 0 1e9 1\"></svg><svg width=\"-3\" height=\"2000000\"></svg></p>"),
    "positioned": page("<p>first</p><div style=\"position:absolute;left:10px;top:10px;width:100px;height:50px;"
                       "background:red\"></div>\n<div style=\"position:absolute;left:50px;top:100px;width:100px;"
                       "height:100px\">text</div>x<div><img src=\"%s\" style=\"position:absolute;left:300px\"></div>"
                       "<div style=\"position:absolute;left:-50px;top:-20px;width:0;height:0\"></div>" % PNG),
    "deep-spans": page("<span>" * 5000 + "deep" + "</span>" * 5000 + "<p>after</p>"),
    # 5,000 levels within the length the target reads.
    "deep-bold": "<b>" * 5000 + "deep",
    "deep-blocks": page("<div><a href=\"http://x.test/\">" * 2500 + "x" + "</a></div>" * 2500),
    "deep-tables": page("<table><tr><td>" * 300 + "in" + "</td></tr></table>" * 300),
    "wide": page("<div style=\"width:1500px\">wide</div>"),
    "empty": "",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in sorted(SEEDS.items()):
        with open(os.path.join(OUT, name + ".html"), "wb") as f:
            f.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
