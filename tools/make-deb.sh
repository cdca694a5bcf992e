#!/bin/bash
# make deb: the Debian package build/deb/qrxsfx_<version>_amd64.deb, with
# dpkg-deb from a staged tree: the tool in /usr/bin, the module and the tool
# for Windows in /usr/share/qrxsfx, the manual in /usr/share/doc/qrxsfx and
# the man page made from the tool's own help. Times come from the last
# commit, so the same tree gives the same package.
#   tools/make-deb.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^#define QRX_VERSION_TEXT "\(.*\)"/\1/p' "$here/src/resources/version.h")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}
out=$build/deb
stage=$out/stage
rm -rf "$stage" && mkdir -p "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/share/qrxsfx" \
  "$stage/usr/share/doc/qrxsfx" "$stage/usr/share/man/man1"

install -m 0755 -s "$build/native/qrxsfx" "$stage/usr/bin/qrxsfx"
install -m 0644 "$build/windows/qrxsfx.exe" "$build/windows/qrxsfx-tool.exe" "$stage/usr/share/qrxsfx/"
install -m 0644 "$here"/docs/*.md "$stage/usr/share/doc/qrxsfx/"
python3 "$here/tools/make-man-page.py" "$build/native/qrxsfx" "$version" | gzip -9n > "$stage/usr/share/man/man1/qrxsfx.1.gz"
date_text=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
printf 'qrxsfx (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- Quorix SFX <sfx@quorix.example>  %s\n' \
  "$version" "$version" "$date_text" | gzip -9n > "$stage/usr/share/doc/qrxsfx/changelog.gz"
cat > "$stage/usr/share/doc/qrxsfx/copyright" <<END
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: qrxsfx

Files: *
Copyright: Quorix SFX developers
License: MIT
 Permission is hereby granted, free of charge, to any person obtaining a copy
 of this software and associated documentation files (the "Software"), to deal
 in the Software without restriction, including without limitation the rights
 to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
 copies of the Software, and to permit persons to whom the Software is
 furnished to do so, subject to the following conditions:
 .
 The above copyright notice and this permission notice shall be included in
 all copies or substantial portions of the Software.
 .
 THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
 IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
 FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
 .
 The Windows tool in /usr/share/qrxsfx contains libdeflate, MIT licensed:
 Copyright 2016 Eric Biggers
END

# The libraries the tool links, as the packages that hold them, at least at
# the versions this machine built against.
depends=$(objdump -p "$stage/usr/bin/qrxsfx" | awk '/NEEDED/ {print $2}' | while read -r lib; do
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ {print $NF; exit}')
  package=$(dpkg-query -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1) ||
    package=$(dpkg-query -S "$path" | head -1 | cut -d: -f1)
  upstream=$(dpkg-query -W -f='${Version}' "$package" | sed 's/^[0-9]*://; s/-[^-]*$//')
  echo "$package (>= $upstream)"
done | sort -u | paste -sd, | sed 's/,/, /g')
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat > "$stage/DEBIAN/control" <<END
Package: qrxsfx
Version: $version
Architecture: amd64
Maintainer: Quorix SFX <sfx@quorix.example>
Installed-Size: $size
Depends: $depends
Section: devel
Priority: optional
Homepage: https://quorix.example/sfx
Description: build self-extracting installers for 64-bit Windows
 qrxsfx appends a ZIP archive of a folder to the Quorix SFX installer module
 and stores the installation script in the archive's comment; it checks
 scripts, verifies installers the way the module reads them, and lists them.
 The package holds the installer module and the same tool built for Windows.
END
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
package=$out/qrxsfx_${version}_amd64.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$package" >/dev/null
echo "$package"
