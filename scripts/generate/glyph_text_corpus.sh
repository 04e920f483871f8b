#!/bin/sh
# Seeds of the glyph-text fuzz corpus: small subsets of installed fonts that keep their
# glyph substitutions (Latin ligatures, Arabic forms, Devanagari conjuncts), and the two
# fixture fonts. Needs fontTools (python3-fonttools) under the system Python.
set -e
out="$(dirname "$0")/../../tests/data/fuzz/glyphtext"
mkdir -p "$out"
subset() {
  /usr/bin/python3 -m fontTools.subset "$1" --text="$2" --layout-features='*' \
    --no-hinting --drop-tables+=DSIG,GPOS,kern --output-file="$out/$3"
}
subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "fi fl ffi" latin-ligatures.ttf
subset /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf "لا بيت پ ی ي" arabic-forms.ttf
subset /usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf "क्ष त्र श्र" devanagari-conjuncts.ttf
cp "$(dirname "$0")/../../tests/data/fonts/TessivoGlyphInk.ttf" "$out/zwsp-ink.ttf"
cp "$(dirname "$0")/../../tests/data/fonts/TessivoGlyphBlank.ttf" "$out/zwsp-blank.ttf"
