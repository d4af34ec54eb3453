#!/usr/bin/env bash
# Installs those of the given Debian packages that are not installed yet, as
# root or through sudo, without questions (no stdin). A name with :i386 adds
# that architecture first.
#   usage: scripts/install_missing.sh PACKAGE...
set -euo pipefail

missing=()
for p in "$@"; do
  # Captured first: a grep that stops reading would fail the pipeline under pipefail.
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == *"install ok installed"* ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]} " == *":i386 "* ]]; then
  grep -qx i386 <<<"$(dpkg --print-foreign-architectures)" || $sudo dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
