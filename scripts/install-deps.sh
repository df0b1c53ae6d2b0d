#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quiet and
# idempotent: when everything is present it changes nothing and asks no
# network. Extra package names may be given as arguments.
set -euo pipefail

packages=(build-essential cmake pkg-config libtinyxml-dev libicu-dev liblua5.4-dev
          libgtest-dev libgmock-dev googletest libbenchmark-dev valgrind "$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
