#!/usr/bin/env bash
# Writes the Office Math fixtures and their peer output under tests/data/office/docx/math:
# <name>.docx written by pandoc from TeX math (fractions, scripts, roots, sums, fences,
# matrices, accents and functions), and for each of them and for the corpus's
# integration_stress007.docx, <name>.math.txt: one line per equation that
# `pandoc -f docx -t html --mathml` writes, its identifiers, numbers, operators and
# texts in order, separated by blanks. pandoc comes from Debian (scripts/setup.sh); the
# outputs are committed, so the tests need no peer. Rerun, don't edit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/../../../shared/corpus/docx"
out="$here/../../tests/data/office/docx/math"
rm -rf "$out"
mkdir -p "$out"
export SOURCE_DATE_EPOCH=1704164646
write_tex() {
  printf '%s\n' "$2" | pandoc -f latex -t docx -o "$out/$1.docx"
}
write_tex scripts-and-fractions 'Scripts $x^2 + y_i^2 = \frac{a}{b}$ and a display:
\[ e^{i\pi} + 1 = 0 \qquad \frac{x^{n+1}}{n+1} < 2 \& 3 \]'
write_tex roots-sums-fences 'Roots $\sqrt{x+1}$, $\sqrt[3]{y}$, sums $\sum_{k=1}^{n} k^2$ and fences
$\left( \frac{1}{2} \right) \cdot [a, b]$, integrals $\int_0^1 f(t)\,dt$.'
write_tex matrices-accents-functions 'Matrices $\begin{pmatrix} a & b \\ c & d \end{pmatrix}$, accents
$\hat{x} + \bar{y} + \vec{v}$, functions $\sin \theta + \log_2 n$ and limits $\lim_{n \to \infty} a_n$.'
cp "$corpus/integration_stress007.docx" "$out/integration_stress007.ref" 2> /dev/null || :
for file in "$out"/*.docx "$corpus/integration_stress007.docx"; do
  [ -f "$file" ] || continue
  name="$(basename "$file" .docx)"
  pandoc -f docx -t html --mathml "$file" | python3 -c '
import html, re, sys
for m in re.findall(r"<math[^>]*>(.*?)</math>", sys.stdin.read(), re.S):
    m = re.sub(r"<annotation[^>]*>.*?</annotation>", "", m, flags=re.S)
    tokens = [html.unescape(t) for _, t in re.findall(r"<(mi|mn|mo|mtext|ms)(?:\s[^>]*)?>(.*?)</\1>", m, re.S)]
    print(" ".join(t.strip() for t in tokens if t.strip()))
' > "$out/$name.math.txt"
done
rm -f "$out/integration_stress007.ref"
