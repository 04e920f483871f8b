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
