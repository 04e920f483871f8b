# Sourced by the comparison scripts that put our output beside LibreOffice's:
#   use_libreoffice <Debian packages...>
# installs the packages when soffice is missing, and removes LibreOffice again when the
# script ends. LibreOffice is only a yardstick, not a dependency of the build or the
# tests: its OpenSymbol font changes what fontconfig falls back to, and with it the
# pictures the drawing tests compare with their references.
libreoffice_sudo=""
[[ $(id -u) -eq 0 ]] || libreoffice_sudo="sudo"
libreoffice_installed_here=0

remove_libreoffice() {
  if ((libreoffice_installed_here)); then
    $libreoffice_sudo apt-get purge -y 'libreoffice*' fonts-opensymbol > /dev/null
    $libreoffice_sudo apt-get autoremove -y > /dev/null
  fi
}

use_libreoffice() {
  trap remove_libreoffice EXIT
  if ! command -v soffice > /dev/null; then
    libreoffice_installed_here=1
    DEBIAN_FRONTEND=noninteractive $libreoffice_sudo apt-get install -y --no-install-recommends "$@"
  fi
}

#   pdfs_beside_ours <our converter> <file> <folder>
# our PDF of the file into <folder>/ours and LibreOffice's into <folder>/lo, both named
# after the file without its extension; when either side gives none it says so and
# returns 1.
pdfs_beside_ours() {
  local convert="$1" file="$2" out="$3" name
  name="$(basename "$file")"
  name="${name%.*}"
  mkdir -p "$out/ours" "$out/lo"
  "$convert" "$file" "$out/ours/$name.pdf" > /dev/null 2>&1 || { echo "== $name: not converted by us"; return 1; }
  timeout 180 soffice --headless --convert-to pdf --outdir "$out/lo" "$file" > /dev/null 2>&1 || true
  [[ -f "$out/lo/$name.pdf" ]] || { echo "== $name: not converted by LibreOffice"; return 1; }
}
