#!/usr/bin/env bash
# Installs the Debian packages a build needs: those of the library and
# levelhost, and with --tests those of the tests and benchmarks too. Extra
# package names may follow. Idempotent: when everything is present it changes
# nothing and asks no network; otherwise it says in one line what it installs.
set -euo pipefail

# libssl-dev: libcrypto's SHA-256 for the files a report lists.
packages=(build-essential cmake pkg-config libtinyxml-dev libicu-dev liblua5.4-dev libssl-dev libsimdjson-dev)
if [ "${1:-}" = "--tests" ]; then
  shift
  # chromium: report_test opens the report page in a real browser.
  packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev valgrind chromium)
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]} (apt-get, once)" >&2
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
