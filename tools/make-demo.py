#!/usr/bin/env python3
"""Builds the demo installer from examples/demo and runs it under Wine.

The archive is made with Python's zipfile from examples/demo/files, with
examples/demo/script.txt as its comment, and appended to a copy of the module.
The run is driven by qrx-driver; screenshots go to build/demo/.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

EXAMPLE = os.path.join(harness.SOURCE, "examples", "demo")
OUT = os.path.join(harness.SOURCE, "build", "demo")


def archive():
    files = {}
    root = os.path.join(EXAMPLE, "files")
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
    with open(os.path.join(EXAMPLE, "script.txt"), "rb") as f:
        comment = f.read().replace(b"\n", b"\r\n")
    return harness.zip_bytes(files, comment)


def main():
    os.makedirs(OUT, exist_ok=True)
    exe = harness.make_installer(os.path.join(OUT, "demo-setup.exe"), archive())
    print(f"demo installer: {exe} ({os.path.getsize(exe)} bytes)")
    with harness.Driver() as d:
        d.start(exe)
        d.find("Quorix")
        shot = os.path.join(OUT, "startdlg.png")
        harness.screenshot(shot)
        print(f"screenshot: {shot}")
        d.click(2)
        code = d.wait()
    print(f"exit code: {code}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
