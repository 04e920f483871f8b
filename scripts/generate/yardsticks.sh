# Sourced by the generator scripts that run a peer program (gnumeric, LibreOffice) as a
# yardstick: it makes the scratch folder $work and, when the script ends, purges exactly
# the packages its own installs added (a peer's fonts change what fontconfig falls back
# to), not what other programs installed meanwhile, and removes $work.
#   yardstick_install <Debian packages...>   installs them; nothing when none is named
yardstick_sudo=""
[[ $(id -u) -eq 0 ]] || yardstick_sudo="sudo"
yardstick_added=""
work=$(mktemp -d)

yardstick_cleanup() {
  [[ -z "$yardstick_added" ]] || $yardstick_sudo apt-get -o DPkg::Lock::Timeout=600 purge -y $yardstick_added > /dev/null
  rm -rf "$work"
}
trap yardstick_cleanup EXIT

yardstick_install() {
  (($# == 0)) && return 0
  # One installer at a time: the packages that appear across this install are its own.
  exec 8>"${TMPDIR:-/tmp}/tessivo-yardstick.lock"
  flock 8
  local before
  before=$(dpkg-query -W -f='${Package}\n' | sort)
  DEBIAN_FRONTEND=noninteractive $yardstick_sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "$@"
  yardstick_added+=" $(comm -13 <(echo "$before") <(dpkg-query -W -f='${Package}\n' | sort) | tr '\n' ' ')"
  flock -u 8
}

#   yardstick_installed <package>   whether the package is installed
yardstick_installed() {
  dpkg-query -W -f='${db:Status-Status}' "$1" 2> /dev/null | grep -q '^installed$'
}

#   yardstick_compare_tools <LibreOffice package>   installs what the page comparisons
#   run and this machine lacks: LibreOffice (the package named, or its variant with a
#   user interface), poppler-utils, imagemagick and GNU time. The package is looked for,
#   not soffice: another component's soffice (Writer's) cannot read a spreadsheet.
yardstick_compare_tools() {
  local missing=()
  yardstick_installed "$1" || yardstick_installed "${1%-nogui}" || missing+=("$1")
  command -v pdftoppm > /dev/null || missing+=(poppler-utils)
  command -v montage > /dev/null || missing+=(imagemagick)
  [[ -x /usr/bin/time ]] || missing+=(time)
  yardstick_install "${missing[@]}"
}

#   yardstick_soffice_export <files...>   LibreOffice's UTF-8 text export of each file
#   into $work/txt and its PDF export into $work/pdf (a profile of its own, so that a
#   LibreOffice already running elsewhere does not take the job); files it cannot read
#   are simply missing there
yardstick_soffice_export() {
  local profile="file://$work/profile"
  timeout 900 soffice "-env:UserInstallation=$profile" --headless --convert-to "txt:Text (encoded):UTF8" \
    --outdir "$work/txt" "$@" > /dev/null 2>&1 || true
  timeout 900 soffice "-env:UserInstallation=$profile" --headless --convert-to pdf \
    --outdir "$work/pdf" "$@" > /dev/null 2>&1 || true
}

#   yardstick_soffice_to <format> <folder> <files...>   LibreOffice's conversion of each
#   file to <format> into <folder>, with the same profile of its own
yardstick_soffice_to() {
  local format="$1" dir="$2"
  shift 2
  timeout 900 soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to "$format" \
    --outdir "$dir" "$@" > /dev/null 2>&1
}
