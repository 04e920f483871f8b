#!/bin/sh
# Writes tests/data/pdf/colour-spaces.pdf: one page that Ghostscript's pdfwrite makes
# from the PostScript below, with Separation spaces over CMYK and RGB, DeviceN over
# spot and process colourants, Indexed spaces over RGB and CMYK (the second for an
# image), a calibrated RGB and grey, and a Separation shading. Ghostscript writes the
# tint transforms as calculator (type 4) functions and the calibrated spaces as it
# chooses (CalRGB, ICCBased). Rerun it instead of editing the output.
set -e
here=$(dirname "$0")
out="$here/../../tests/data/pdf/colour-spaces.pdf"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/spaces.ps" <<'PS'
%!PS
[/Separation /PANTONE#20185 /DeviceCMYK {dup 0.91 mul exch dup 0.76 mul exch 0 mul exch 0 exch}] setcolorspace
1 setcolor 72 600 200 100 rectfill
0.5 setcolor 300 600 200 100 rectfill
[/Separation /Spot /DeviceRGB {dup 0.2 mul exch 1 exch sub exch 0.5}] setcolorspace
0.7 setcolor 72 480 200 100 rectfill
[/DeviceN [/Orange /Green] /DeviceCMYK {0 3 1 roll 0}] setcolorspace
0.3 0.8 setcolor 300 480 200 100 rectfill
[/DeviceN [/Cyan /Magenta /Gold] /DeviceCMYK {3 1 roll 0 4 1 roll exch 0 exch}] setcolorspace
0.2 0.4 0.6 setcolor 72 360 200 100 rectfill
[/Indexed /DeviceRGB 3 <FF0000 00FF00 0000FF FFFF00>] setcolorspace
2 setcolor 300 360 200 100 rectfill
[/CIEBasedABC << /DecodeLMN [{1 2.2 div exp} bind dup dup]
  /MatrixLMN [0.4124 0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505] /WhitePoint [0.9505 1 1.089] >>] setcolorspace
0.2 0.6 0.9 setcolor 72 240 200 100 rectfill
gsave 300 240 translate 200 100 scale
[/Indexed /DeviceCMYK 1 <00000000 FF800000>] setcolorspace
<< /ImageType 1 /Width 4 /Height 2 /BitsPerComponent 8 /Decode [0 255] /ImageMatrix [4 0 0 -2 0 2]
   /DataSource <0001000101000100> >> image
grestore
[/CIEBasedA << /WhitePoint [0.9505 1 1.089] /MatrixA [0.9505 1 1.089] >>] setcolorspace
0.5 setcolor 72 120 200 100 rectfill
gsave 300 120 200 100 rectclip
<< /ShadingType 2 /ColorSpace [/Separation /Spot /DeviceRGB {dup 0.2 mul exch 1 exch sub exch 0.5}]
   /Coords [300 170 500 170] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> shfill
grestore
showpage
PS
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$out" "$tmp/spaces.ps"
