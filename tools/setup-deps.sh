#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when any is missing.
set -euo pipefail
# The window platform: pkg-config finds cairo (PNG files), FreeType and
# fontconfig (fonts, with DejaVu) and SDL2 (the real window). gemmi (header
# only, with the PEGTL parser it includes) reads CIF files and knows the
# space-group settings.
pkgs=(g++ cmake ninja-build pkg-config libgtest-dev libsdl2-dev libfreetype-dev libfontconfig-dev libcairo2-dev
      fonts-dejavu-core gemmi-dev tao-pegtl-dev "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    # An unattended run never waits for a password: sudo must work without one.
    if ! command -v sudo >/dev/null 2>&1 || ! sudo -n true 2>/dev/null; then
      echo "setup-deps.sh: missing packages: ${missing[*]}" >&2
      echo "setup-deps.sh: not root and no password-less sudo; install them as root:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo_cmd=(sudo -n)
  fi
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
