#!/bin/sh
# Installs the Debian packages needed to build, test and benchmark the program.
# Quiet and quick when everything is already present; uses sudo when not root.
set -eu

PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev \
libgl-dev libgtest-dev libgmock-dev libbenchmark-dev gettext clang-format python3 time \
desktop-file-utils appstream man-db librsvg2-bin dpkg-dev file shared-mime-info \
libdtl-dev patch lintian libxcb1-dev xvfb \
acl attr libicu-dev qt6-translations-l10n libeditorconfig-dev git pre-commit \
e2fsprogs util-linux strace xdotool devscripts fonts-dejavu-core"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
