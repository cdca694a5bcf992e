#!/bin/bash
# make test-deb-fresh: the package on a fresh Debian of the machine's suite.
# debootstrap makes a minimal root (its packages are kept in a tarball under
# build/ for the next run), apt-get installs the package there as a user
# would, and the installed tool builds an installer without --module and
# verifies it. The root is removed afterwards; the machine is not touched.
#   tools/test-deb-fresh-root.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^#define QRX_VERSION_TEXT "\(.*\)"/\1/p' "$here/src/resources/version.h")
deb=$build/deb/qrxsfx_${version}_amd64.deb
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
mirror=${mirror:-http://deb.debian.org/debian}
tarball=$build/fresh-root-$suite.tgz
root=$build/fresh-root.$$
# /proc is mounted in the root as on a running system (the tool finds its
# module through /proc/self/exe); it is unmounted before the root goes, and
# the removal never leaves the root's own file system.
cleanup() {
  if mountpoint -q "$root/proc"; then umount "$root/proc" || umount -l "$root/proc"; fi
  mountpoint -q "$root/proc" || rm -rf --one-file-system "$root"
}
trap cleanup EXIT

if [ ! -f "$tarball" ]; then
  debootstrap --variant=minbase --make-tarball="$tarball.part" "$suite" "$build/fresh-root-download.$$" "$mirror" >/dev/null
  rm -rf "$build/fresh-root-download.$$"
  mv "$tarball.part" "$tarball"
fi
debootstrap --variant=minbase --unpack-tarball="$tarball" "$suite" "$root" "$mirror" >/dev/null
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >/dev/null 2>&1
mkdir -p "$root/tmp/app/bin"
echo "a program" > "$root/tmp/app/bin/setup.exe"
printf 'Title=Fresh\nPath=Fresh\nSetup=bin\\setup.exe\n' > "$root/tmp/setup.txt"
in_root qrxsfx --version
in_root qrxsfx build -o /tmp/setup.exe --strict --script /tmp/setup.txt /tmp/app
in_root qrxsfx verify /tmp/setup.exe | tail -1
test -f "$root/usr/share/man/man1/qrxsfx.1.gz"
echo "test-deb-fresh: installed and used on a fresh $suite root"
