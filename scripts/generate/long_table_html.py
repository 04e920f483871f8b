#!/usr/bin/env python3
"""Writes one long HTML table shaped as the spreadsheet readers write a sheet: a fixed
layout with column widths, and on every row a row-number cell with a literal inline
style followed by seven plain cells.

    long_table_html.py OUT.html [ROWS]     (ROWS defaults to 50000)

The layout benchmark (bench/tarnel/LongTableProcessBench.cpp) converts it beside
WeasyPrint; nothing of it is committed.
"""
import sys

COLUMNS = 8


def table(rows):
    widths = [50] + [100] * (COLUMNS - 1)
    out = ['\ufeff<style> body {font-size: 11px;} td {white-space: pre-wrap} </style> ',
           '<table style="border-collapse: collapse; table-layout: fixed;width:0px;"><colgroup>']
    out += ['<col width="%d"/>' % w for w in widths]
    out.append('</colgroup>')
    for r in range(rows):
        cells = ['r%d' % r, str(r * 3), '%d.5' % r, 'text %d' % (r % 45), 'a%d' % (r % 7), 'b%d' % (r % 11), 'end']
        out.append('<tr ><td style="font-size: 10px; color: gray">%d</td>' % (r + 1) +
                   ''.join('<td >%s</td>' % c for c in cells) + '</tr>')
    out.append('</table>')
    return ''.join(out)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    rows = int(sys.argv[2]) if len(sys.argv) == 3 else 50000
    with open(sys.argv[1], 'w', encoding='utf-8') as f:
        f.write(table(rows))


if __name__ == '__main__':
    main()
