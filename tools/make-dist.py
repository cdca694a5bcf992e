#!/usr/bin/env python3
"""make dist: the release archive build/dist/qrxsfx-<version>-windows-x64.zip,
for distributors on Windows: the tool for Windows (which finds the module
beside itself), the module, the manual and the examples, under one folder.
Members are sorted and carry the last commit's time, so the same tree gives
the same archive.
   make-dist.py BUILD"""
import os
import re
import subprocess
import sys
import time
import zipfile

build = os.path.abspath(sys.argv[1])
source = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
with open(os.path.join(source, "src", "resources", "version.h")) as f:
    version = re.search(r'QRX_VERSION_TEXT "([^"]+)"', f.read()).group(1)
epoch = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
    ["git", "-C", source, "log", "-1", "--format=%ct"], capture_output=True, text=True).stdout.strip()
stamp = time.gmtime(max(int(epoch or time.time()), 315532800))[:6]
top = f"qrxsfx-{version}"

members = {
    "qrxsfx-tool.exe": os.path.join(build, "windows", "qrxsfx-tool.exe"),
    "qrxsfx.exe": os.path.join(build, "windows", "qrxsfx.exe"),
    "README.md": os.path.join(source, "README.md"),
}
for folder in ("docs", "examples"):
    for root, dirs, names in os.walk(os.path.join(source, folder)):
        dirs.sort()
        for name in names:
            path = os.path.join(root, name)
            members[os.path.relpath(path, source).replace(os.sep, "/")] = path

os.makedirs(os.path.join(build, "dist"), exist_ok=True)
target = os.path.join(build, "dist", f"{top}-windows-x64.zip")
partial = target + ".part"
with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for name in sorted(members):
        info = zipfile.ZipInfo(f"{top}/{name}", stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        with open(members[name], "rb") as f:
            z.writestr(info, f.read())
os.replace(partial, target)
print(target)
