#!/usr/bin/env python3
"""Builds the demo installer from examples/demo and runs it under Wine.

The archive is made with Python's zipfile from examples/demo/files, with
examples/demo/script.txt as its comment, and appended to a copy of the module.
The run is driven by qrx-driver: the license is accepted, the main dialog is
shown and Install pressed, and the closing box is answered. Screenshots of
each step go to build/demo/; the exit code and the installed files are
reported at the end.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

EXAMPLE = os.path.join(harness.SOURCE, "examples", "demo")
OUT = os.path.join(harness.SOURCE, "build", "demo")
PROGRAM_FILES = os.path.join(os.environ.get("WINEPREFIX", ""), "drive_c", "Program Files")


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


def script_value(name):
    """The value of a one-line script command, e.g. Title=..."""
    with open(os.path.join(EXAMPLE, "script.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(name + "="):
                return line[len(name) + 1:].strip()
    return None


def settled_screenshot(path, interval=0.25, timeout=10.0):
    """Saves the display once it has stopped changing, so every control is painted.

    The screen is grabbed as raw pixels until two grabs in a row are identical
    (or the time runs out), then written as PNG.
    """
    def grab():
        return subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                              check=True, capture_output=True, timeout=30).stdout

    deadline = time.monotonic() + timeout
    previous = grab()
    stable = False
    while time.monotonic() < deadline:
        time.sleep(interval)
        current = grab()
        if current == previous:
            stable = True
            break
        previous = current
    harness.screenshot(path)
    print(f"screenshot: {path}" + ("" if stable else " (display still changing)"))


def installed_files(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


def main():
    if not os.environ.get("WINEPREFIX"):
        print("make-demo: run through tools/with-wine.sh (make demo)", file=sys.stderr)
        return 2
    os.makedirs(OUT, exist_ok=True)
    exe = harness.make_installer(os.path.join(OUT, "demo-setup.exe"), archive())
    print(f"demo installer: {exe} ({os.path.getsize(exe)} bytes)")
    title = script_value("Title") or "Quorix"
    license_title = script_value("License")
    destination = script_value("Path")
    if destination:
        # A fresh install every time: remove what an earlier demo run put into the build's Wine prefix.
        shutil.rmtree(os.path.join(PROGRAM_FILES, destination), ignore_errors=True)
    with harness.Driver(timeout=120) as d:
        d.start(exe)
        if license_title:
            d.find(license_title)
            settled_screenshot(os.path.join(OUT, "licensedlg.png"))
            d.click(1)  # Accept
        d.find(title)
        settled_screenshot(os.path.join(OUT, "startdlg.png"))
        d.click(1)  # Install / Extract
        # The closing step ends in a box (the script's closing text or the error summary).
        box = None
        deadline = time.monotonic() + 60
        while box is None and time.monotonic() < deadline:
            for entry in d.ask("windows").split("\t"):
                cls, _, caption = entry.partition(":")
                if cls == "#32770" and caption != title:
                    box = caption
            time.sleep(0.2)
        if box is not None:
            d.find(box)
            settled_screenshot(os.path.join(OUT, "closing.png"))
            print(f"closing box {box!r}: {d.ask('children')!r}")
            d.click(1)  # OK
        try:
            code = d.wait(30000)
        except harness.DriverError:
            d.find(title, ms=1000)
            d.click(2)
            code = d.wait(30000)
    print(f"exit code: {code}")
    if destination:
        folder = os.path.join(PROGRAM_FILES, destination)
        files = installed_files(folder)
        print(f"installed into {folder}: {files}")
        source = os.path.join(EXAMPLE, "files")
        differ = [name for name in installed_files(source)
                  if name not in files or not same_bytes(os.path.join(source, name), os.path.join(folder, name))]
        print("installed files match examples/demo/files" if not differ else f"missing or different: {differ}")
    return 0


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


if __name__ == "__main__":
    sys.exit(main())
