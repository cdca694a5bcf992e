#!/usr/bin/env python3
"""Builds the demo installer from examples/demo and runs it under Wine.

The installer is built by the distributor's tool, `qrxsfx build`, from
examples/demo/files (plus a generated samples folder large enough that the
extraction can be watched) with examples/demo/script.txt as its script, and
checked with `qrxsfx verify` before it runs. qrx-driver then works the installer step by step: the license is shown
and accepted, the destination is shown, Install is pressed, the extraction is
paused to photograph it and continued, and the closing box is answered.
Screenshots of each step go to build/demo/; the exit code, the installed
files, the setup program's start and the desktop shortcut are reported, then
the entry in the list of installed programs is read back and its quiet
uninstall command is run as written, and what it left is reported. The setup
program, demo.exe, is the test tree's recording program: it notes its
arguments and folder in build/demo/records.jsonl and ends.

Run through tools/with-wine.sh (make demo does).
"""
import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402
from harness import BOX_TEXT, IDC_DESTEDIT, IDC_DESTEDITTITLE, IDC_PROGRESS, IDOK  # noqa: E402

EXAMPLE = os.path.join(harness.SOURCE, "examples", "demo")
TOOL = os.path.join(harness.SOURCE, "build", "native", "qrxsfx")
OUT = os.path.join(harness.SOURCE, "build", "demo")
PROGRAM_FILES = os.path.join(os.environ.get("WINEPREFIX", ""), "drive_c", "Program Files")
SAMPLE_COUNT = 300


def payload():
    """examples/demo/files, the setup program demo.exe, and generated sample files under samples/."""
    files = {"demo.exe": harness.recorder_bytes()}
    root = os.path.join(EXAMPLE, "files")
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
    # Text of random words compresses like real documents, so the progress bar moves.
    words = [w.encode() for w in "quorix demo sample archive folder install setup program file data".split()]
    rng = random.Random(1)
    for i in range(SAMPLE_COUNT):
        files[f"samples/sample{i:04}.txt"] = b" ".join(rng.choice(words) for _ in range(12000))
    return files


def build_installer(files, exe):
    """Writes `files` into a staging folder and builds the installer from it with qrxsfx, then verifies it."""
    staging = os.path.join(OUT, "payload")
    shutil.rmtree(staging, ignore_errors=True)
    harness.write_tree(staging, files)
    tool = lambda *args: subprocess.run([TOOL, *args], capture_output=True, text=True,
                                        env=dict(os.environ, QRXSFX_MODULE=harness.MODULE))
    built = tool("build", "-o", exe, "--script", os.path.join(EXAMPLE, "script.txt"), staging)
    print(built.stdout.strip() + built.stderr.rstrip())
    if built.returncode != 0:
        raise SystemExit(f"make-demo: qrxsfx build failed ({built.returncode})")
    verified = tool("verify", exe)
    print(verified.stdout.splitlines()[-1] + ("\n" + verified.stderr.rstrip() if verified.stderr else ""))
    if verified.returncode != 0:
        raise SystemExit(f"make-demo: qrxsfx verify found problems ({verified.returncode})")
    return exe


def script_value(name):
    """The value of a one-line script command, e.g. Title=..."""
    with open(os.path.join(EXAMPLE, "script.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(name + "="):
                return line[len(name) + 1:].strip()
    return None


def shortcut_link_path(line):
    """The desktop link a "Shortcut=D,..." value makes: its name item, or the target's name, plus ".lnk",
    on the all-users desktop for an installation for the whole machine."""
    items = line.split(",")
    name = items[4] if len(items) > 4 and items[4] else items[1].replace("/", "\\").split("\\")[-1]
    if not name.lower().endswith(".lnk"):
        name += ".lnk"
    if (script_value("Scope") or "machine") == "machine" and script_value("AppId"):
        return os.path.join(os.environ.get("WINEPREFIX", ""), "drive_c", "users", "Public", "Desktop", name)
    return os.path.join(harness.user_folder("desktop"), name)


def show_entry_and_uninstall(folder, link):
    """Reads the installation's entry back with reg query, runs its QuietUninstallString as written
    and reports what is left; True when the entry was there and the uninstall left nothing."""
    app_id = script_value("AppId")
    if not app_id:
        return True
    key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + app_id
    query = subprocess.run([harness.WINE, "reg", "query", key], capture_output=True, text=True, errors="replace",
                           timeout=60, stdin=subprocess.DEVNULL)
    print(f"entry {key}:" if query.returncode == 0 else f"entry {key} is missing")
    quiet = None
    for line in query.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            print(f"  {parts[0]} = {parts[2]}")
            if parts[0] == "QuietUninstallString":
                quiet = parts[2]
    if quiet is None:
        return False
    with harness.Driver(timeout=120) as d:
        d.ask("start", quiet)
        code = d.wait(60000)
    left = [n for n in installed_files(folder) if n != "uninstall.exe"] if os.path.isdir(folder) else []
    gone = subprocess.run([harness.WINE, "reg", "query", key], capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL).returncode != 0
    print(f"uninstall ({quiet}): exit code {code}, {len(left)} files left, entry "
          f"{'removed' if gone else 'still there'}, shortcut {'still there' if os.path.exists(link) else 'removed'}"
          + (" (uninstall.exe goes at the next restart)" if os.path.exists(os.path.join(folder, "uninstall.exe")) else ""))
    return code == 0 and not left and gone and not os.path.exists(link)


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
    files = payload()
    exe = build_installer(files, os.path.join(OUT, "demo-setup.exe"))
    print(f"demo installer: {exe} ({os.path.getsize(exe)} bytes, {len(files)} files)")
    title = script_value("Title") or "Quorix"
    license_title = script_value("License")
    destination = script_value("Path") or "QuorixDemo"
    folder = os.path.join(PROGRAM_FILES, destination)
    shutil.rmtree(folder, ignore_errors=True)  # a fresh install every time
    records = harness.Records(OUT)
    link = shortcut_link_path(script_value("Shortcut"))
    if os.path.exists(link):
        os.remove(link)

    with harness.Driver(timeout=120) as d:
        d.start(exe)
        if license_title:
            d.find(license_title)
            settled_screenshot(os.path.join(OUT, "licensedlg.png"))
            d.click(IDOK)  # Accept
        d.find(title)
        print(f"destination box: {d.text(IDC_DESTEDIT)!r}")
        settled_screenshot(os.path.join(OUT, "startdlg.png"))
        d.click(IDOK)  # Install / Extract
        deadline = time.monotonic() + 30
        while not d.text(IDC_DESTEDITTITLE).startswith("Extracting samples") and time.monotonic() < deadline:
            time.sleep(0.02)
        d.click(IDOK)  # Pause, so that the extraction holds still for the picture
        while d.text(IDOK) != "Continue" and time.monotonic() < deadline:
            time.sleep(0.02)
        print(f"paused at {d.text(IDC_DESTEDITTITLE)!r}, progress {d.ask('progress', IDC_PROGRESS)} %")
        settled_screenshot(os.path.join(OUT, "extracting.png"))
        d.click(IDOK)  # Continue
        box = None
        deadline = time.monotonic() + 60
        while box is None and time.monotonic() < deadline:
            for entry in d.ask("windows").split("\t"):
                cls, _, caption = entry.partition(":")
                if cls == "#32770" and caption != title:
                    box = caption
            time.sleep(0.1)
        if box is not None:
            d.find(box)
            settled_screenshot(os.path.join(OUT, "closing.png"))
            print(f"closing box {box!r}: {d.text(BOX_TEXT).strip()!r}")
            d.click(IDOK)  # OK
        code = d.wait(30000)
        shortcut = harness.read_link(d, link) if os.path.isfile(link) else None
    print(f"exit code: {code}")
    installed = installed_files(folder)
    shown = [n for n in installed if not n.startswith("samples")]
    print(f"installed into {folder}: {shown} and {len(installed) - len(shown)} sample files")
    differ = []
    for name, data in files.items():
        path = os.path.join(folder, *name.split("/"))
        if not os.path.isfile(path) or open(path, "rb").read() != data:
            differ.append(name)
    print("every installed file matches the archive" if not differ else f"missing or different: {differ[:10]}")
    try:
        setup, = records.wait_for(1, "start")
        print(f"setup program ran: {setup['program']} with arguments {setup['arguments']} in {setup['cwd']}")
    except AssertionError:
        setup = None
        print("setup program: did not run")
    if shortcut:
        print(f"desktop shortcut: {link} -> {shortcut['target']} ({shortcut['description']!r}, "
              f"working folder {shortcut['working_folder']})")
    else:
        print(f"desktop shortcut: {link} is missing")
    uninstalled = show_entry_and_uninstall(folder, link)
    return 0 if code == 0 and not differ and setup and shortcut and uninstalled else 1


if __name__ == "__main__":
    sys.exit(main())
