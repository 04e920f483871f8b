#!/usr/bin/env bash
# The one list of Debian packages this project needs. Installs only what is missing;
# runs `apt-get update` once, and only when something must be installed.
set -euo pipefail

packages=(
  # toolchain (lld-16 packs the conversion program's relative relocations; Debian 12's lld is 14)
  build-essential cmake ninja-build ccache lld lld-16 pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the help-file reader's yardsticks: extract_chmLib's entries and libmspack's LZX decoding
  libchm-bin libmspack-dev
  # runtime layer
  libicu-dev zlib1g-dev libssl-dev libzip-dev
  # the HTTP client of host scripts (platform/net) runs over libcurl
  libcurl4-openssl-dev
  # widget toolkit (the offscreen platform plugin lives in qt6-qpa-plugins)
  qt6-base-dev qt6-qpa-plugins
  # metric-compatible stand-ins for the Windows font families
  fonts-liberation2 fonts-dejavu-core
  # DejaVu Sans Condensed stands in for Tahoma, the Hebrew and Arabic fallback of the second canvas family
  fonts-dejavu-extra
  # the tests check decrypted password-protected packages against msoffcrypto-tool's decryption
  python3-msoffcrypto-tool
  # the presentation road's HTML is checked by html5lib's strict parser
  python3-html5lib
  # the DOCX reader's declaration texts are checked by tinycss2's parser
  python3-tinycss2
  # markup core comparisons in bench/
  libxml2-dev
  # Lua 5.4, the script engine's per-cell benchmark peer in bench/
  liblua5.4-dev
  # The script engine calls routines of shared libraries through libffi.
  libffi-dev
  # PDF pack and image pack stand-ins (poppler renders, qpdf edits, cairo writes); poppler-utils and qpdf check results
  libpoppler-glib-dev libqpdf-dev libcairo2-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev poppler-utils qpdf
  # libtiff-tools: tiffcp and tiff2pdf write the fax-image fixtures of the PDF reader
  libtiff-tools
  # libopenjp2-tools: opj_compress writes the JPEG 2000 fixtures of the PDF reader
  libopenjp2-tools
  # jbig2dec: the pages the JBIG2 decoder's corpus test expects (scripts/generate/pdf_jbig2_corpus.sh)
  jbig2dec
  # fallback image converters (ImageMagick, ffmpeg) and the tools that check placeholder files
  imagemagick ffmpeg unzip libxml2-utils
  # the dialog's link opens the browser through xdg-open
  xdg-utils
  # real style sheets for the CSS engine's tests and benchmarks; litehtml is the benchmarks' peer
  libjs-bootstrap5 liblitehtml-dev
  # the Node.js API manuals (HTML with linked style sheets) are the styling benchmark's document;
  # they and the Debian Python policy (a Sphinx manual, from python3-dev) are styled by the tests
  nodejs python3-dev
  # fonts and text: fontconfig, FreeType, HarfBuzz (shaping and subsetting), pixman under cairo,
  # and installed families that stand in for the Windows ones (Carlito for Calibri, Caladea for
  # Cambria, Noto for the scripts and emoji the Liberation faces lack, URW for Type 1 and CFF)
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libpixman-1-dev
  # hb-shape and hb-subset: the yardsticks of the font toolkit's shaping tests and subset benchmark
  libharfbuzz-bin
  fonts-crosextra-carlito fonts-crosextra-caladea fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  fonts-urw-base35
  # Unicode tables (scripts, joining types) and the predefined CMaps the font toolkit generates resources from
  unicode-data poppler-data
  # SVG output is checked by rendering it; metafiles are written through libuemf
  librsvg2-bin libuemf-dev
  # reference pictures of the SVG canvas's test scenes are drawn with cairo from Python
  python3-cairo
  # ... and their text shaped and outlined by HarfBuzz from the pinned font files
  python3-gi gir1.2-harfbuzz-0.0
  # the small fixture fonts of the glyph-text tests are built with fontTools (scripts/generate)
  python3-fonttools
  # a TrueType CJK face (the Noto CJK faces are CFF) for the PDF canvas's embedded-font tests
  fonts-droid-fallback
  # printing through CUPS
  libcups2-dev
  # image writers (WebP, JPEG 2000) and fast page-image compression
  libwebp-dev libopenjp2-7-dev libdeflate-dev libspng-dev
  # PDF/A through Ghostscript with a free sRGB profile; mutool is a benchmark peer
  ghostscript icc-profiles-free mupdf-tools
  # an outside WMF reader (wmf2gd) that checks the PDF pack's WMF pages and the metafile converter's pictures
  libwmf-bin
  # the page-image benchmark: real PDF manuals it renders, and GNU time for the peers' peak memory
  fontconfig shared-mime-info zlib1g-dev libtasn1-doc bzip2-doc time
  # the desktop's icon of a file type (the image converter's FileIcon): the MIME database
  # above and these icon themes; its tests read only what these packages install
  adwaita-icon-theme hicolor-icon-theme
  # the Markdown reader's yardstick: its tests compare the words of cmark's HTML, its benchmark
  # calls libcmark in the same program
  cmark libcmark-dev
  # the Outlook message reader's yardstick: its tests compare subject, sender and body words
  # with the EML that msgconvert makes of the same file
  libemail-outlook-message-perl libemail-address-perl
  # the book readers' yardstick: their tests compare the words of pandoc's HTML of each book
  # (and the DOCX end-to-end tests that of each sample package)
  pandoc
  # the DOCX end-to-end check that a conversion opens no file and no address it was not given
  strace
  # real inputs the tests read from fixed lists (tests/data/installed, written by
  # scripts/generate/installed_inputs.py): the libxslt and valgrind manuals, Tk's and
  # cscope's GIF pictures, the Adwaita icons (SVG)
  libxslt1-dev valgrind libtk8.6 cscope adwaita-icon-theme
)

# One query for the whole list: a package dpkg does not know is simply not listed.
declare -A installed=()
while read -r name state; do
  [[ "$state" == "installed" ]] && installed["$name"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  # One installer at a time: parallel builds may run this script at once.
  exec 9>"${TMPDIR:-/tmp}/tessivo-setup.lock"
  flock 9
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
