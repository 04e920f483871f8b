#!/usr/bin/env python3
"""Writes the seeds of the PDF colour-space fuzz corpus, tests/data/fuzz/pdf-colorspaces:
PDF objects in the layout fuzz/PdfColorSpaceFuzzEntry.h reads (indirect objects that
references reach, then colour-space arrays and names, function dictionaries and
streams). Every family, each kind of tint transform, and the cases the reader must
answer without reading out of range: a calibration with a short or non-numeric
Matrix, a missing white point, an ICC /N that is no number, an Indexed space inside
itself and with a short lookup, DeviceN past four colourants, a short Separation, a
sampled function larger than its data, a looping calculator. Rerun after changing it;
the outputs are committed. Files already in the folder that this script does not write
(inputs the fuzzer found) are kept.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FOLDER = os.path.join(ROOT, "tests", "data", "fuzz", "pdf-colorspaces")


def stream(number, entries, data):
    return b"%d 0 obj << %s /Length %d >> stream\n%s\nendstream endobj\n" % (number, entries, len(data), data)


SEEDS = {
    "device-names": b"/DeviceGray /DeviceRGB /DeviceCMYK /Pattern /ICCBased /CalRGB /Lab /G [0.5 0.25 1]",
    "calibrated": b"[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] >>]\n"
                  b"[/CalRGB << /WhitePoint [0.9642 1 0.8249] /BlackPoint [0.01 0.01 0.01] /Matrix [0.4124 0.2126 "
                  b"0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505] >>]\n"
                  b"[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 1.8 >>] [0.2 0.4 0.6]",
    "calibrated-broken": b"[/CalRGB << /Matrix [1 0 0 0 1] >>] [/CalRGB << /Matrix [1 0 0 0 1 0 0 0 /x] >>]\n"
                         b"[/CalRGB << /WhitePoint [0 0 0] /BlackPoint [1 1 1] /Gamma [-1 0 1e30] >>]\n"
                         b"[/CalGray << /WhitePoint 5 /Gamma /x >>] [/CalGray]",
    "icc": stream(1, b"/N 4", b"") + stream(2, b"/N 1", b"") + stream(3, b"/N /Four", b"") +
           stream(4, b"/N 1e300", b"") + b"[/ICCBased 1 0 R] [/ICCBased 2 0 R] [/ICCBased 3 0 R] [/ICCBased 4 0 R] "
                                        b"[/ICCBased] [/ICCBased 99 0 R]",
    "indexed": stream(1, b"", b"\x00\x10\x20\x30") +
               b"[/Indexed /DeviceRGB 1 <FF000000FF00>] [/Indexed /DeviceCMYK 0 <00FF0000>]\n"
               b"[/Indexed /DeviceGray 3 1 0 R] [/Indexed /DeviceRGB 255 (ab)] [/Indexed /Pattern 1 <00>]\n"
               b"[/Indexed] [/Indexed /DeviceRGB -5 12]",
    "indexed-loop": b"1 0 obj [/Indexed 1 0 R 255 <00112233>] endobj 2 0 obj [/Indexed 2 0 R] endobj 1 0 R 2 0 R",
    "separation-calculator": stream(1, b"/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
                                    b"{ dup 0.5 mul exch 2 div 1 exch sub }") +
                             stream(2, b"/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
                                    b"{ dup 0.3 gt { 1 } { 0 } ifelse 0 0 4 -1 roll }") +
                             b"[/Separation /Spot /DeviceRGB 1 0 R] [/Separation /Ink /DeviceCMYK 2 0 R] [0.75]",
    "separation-short": b"[/Separation /Spot /DeviceRGB] [/Separation /Spot] [/Separation] "
                        b"[/Separation /All /DeviceGray null] [/Separation /None /DeviceGray 5]",
    "calculator-errors": stream(1, b"/FunctionType 4 /Domain [0 1] /Range [0 1]", b"{ nosuchoperator }") +
                         stream(2, b"/FunctionType 4 /Domain [0 1] /Range [0 1]", b"{ pop }") +
                         stream(3, b"/FunctionType 4 /Domain [0 1] /Range [0 1]", b"{ 0 1 20000 { pop } for }") +
                         stream(4, b"/FunctionType 4 /Domain [0 1] /Range [0 1]", b"") +
                         b"[/Separation /A /DeviceGray 1 0 R] [/Separation /B /DeviceGray 2 0 R] "
                         b"[/Separation /C /DeviceGray 3 0 R] [/Separation /D /DeviceGray 4 0 R]",
    "sampled": stream(1, b"/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
                      b"\x00\x00\x00\xff\x80\x40") +
               stream(2, b"/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2 3] /BitsPerSample 8",
                      b"\x00\x10\x20\x30\x40\x50") +
               stream(3, b"/FunctionType 0 /Domain [0 1 0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1 0 1 0 1] "
                         b"/Size [2 2 2 2 2]", bytes(range(256))) +
               b"[/Separation /S /DeviceRGB 1 0 R] [/DeviceN [/A /B] /DeviceGray 2 0 R] "
               b"[/DeviceN [/A /B /C /D /E] /DeviceRGB 3 0 R]",
    "sampled-too-large": stream(1, b"/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [1000]", b"\xff" * 30) +
                         stream(2, b"/FunctionType 0 /Domain [0 1 0 1 0 1 0 1] /Range [0 1] "
                                   b"/Size [99999 99999 99999 99999]", b"\xff") +
                         stream(3, b"/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 99", b"\xff") +
                         stream(4, b"/FunctionType 0 /Range [0 1] /Size [/x]", b"\xff") +
                         b"[/Separation /S /DeviceRGB 1 0 R] [/Separation /S /DeviceRGB 2 0 R] "
                         b"[/Separation /S /DeviceRGB 3 0 R] [/Separation /S /DeviceRGB 4 0 R]",
    "exponential": b"[/Separation /S /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0] /N 1 >>]\n"
                   b"[/Separation /S /DeviceCMYK << /FunctionType 2 /C1 [0 0 0 1] >>]\n"
                   b"[/Separation /S /DeviceGray << /FunctionType 2 /C1 [1] >>] << /C1 [1e300 -1e300 5] >>",
    "devicen": b"[/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceCMYK] [/DeviceN [/Black] /DeviceCMYK]\n"
               b"[/DeviceN [/Spot /Black /Cyan /Magenta /Yellow /Extra /More /Most] /DeviceCMYK null]\n"
               b"[/DeviceN [] /DeviceGray null] [/DeviceN [1 (s) <00> [/x]] /DeviceGray null] [/DeviceN /x] [0 1 0.5 0.25]",
    "functions-alone": stream(1, b"/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]",
                              b"{ add add add 4 div dup dup }") +
                       b"<< /FunctionType 3 /Functions [] >> << /FunctionType 2 /C1 [0.1 0.2 0.3] >>",
    "pattern": b"[/Pattern] [/Pattern /DeviceRGB] [/Pattern [/Indexed /DeviceRGB 0 <00>]]",
}


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


main()
