#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12. Usage:
#   scripts/setup.sh            the Linux build (cmake, g++, GoogleTest, pkg-config)
#   scripts/setup.sh --all      also the Windows cross-build and Wine with a virtual display
set -euo pipefail

want=(cmake g++ make googletest libgtest-dev xz-utils python3 liblzma-dev zlib1g-dev)
# The tool's argument parser and JSON writer (header-only, for the mingw builds too).
want+=(libcli11-dev nlohmann-json3-dev)
# OpenStreetMap input (libosmium and the libraries its readers use) and the
# independent reader its tests compare with.
want+=(libosmium2-dev libprotozero-dev libexpat1-dev libbz2-dev python3-pyosmium)
# The check of the installed tree: pkg-config, readelf.
want+=(pkgconf binutils)
# viapath serve: the HTTP library and JSON; its map page's test in headless Chromium.
want+=(libcpp-httplib-dev nlohmann-json3-dev chromium chromium-driver python3-selenium)
if [[ "${1:-}" == "--all" ]]; then
  want+=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 xvfb xauth)
  # zlib for viapath.exe (both machines), linked in: it reads .gz on Windows too.
  want+=(libz-mingw-w64-dev)
  # The host examples in other languages and the Python binding's tests.
  want+=(python3-pytest python3-numpy python3-scipy python3-distributed python3-pip
         python3-setuptools python3-wheel fp-compiler mono-mcs mono-runtime)
  # The 64-bit DLL and its Wine; MSVC-format import libraries and hosts; the release archives.
  want+=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64)
  want+=(clang lld llvm zip unzip)
fi

exec bash "$(dirname "${BASH_SOURCE[0]}")/install_missing.sh" "${want[@]}"
