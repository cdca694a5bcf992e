#!/usr/bin/env python3
"""The demo's further views: localised installers and the side picture at
several DPIs and colour depths. tools/make-demo-views.sh runs each view
through tools/with-wine.sh, in the prefix and on the display it needs:

  demo_views.py german              the German example block with a German script
  demo_views.py hebrew              the Hebrew (right-to-left) example block with a
                                    Hebrew script; run with code page 1255
  demo_views.py pictures NAME DPI.. LICENSEDLG and STARTDLG at each DPI (set through the
                                    prefix's LogPixels), saved as NAME-dpi-DPI-*.png
  demo_views.py dialogs NAME DPI..  at each DPI: a long license (its top and scrolled), the
                                    main dialog with an HTML introduction, the replace
                                    question, the rename dialog and its refusal of a name
                                    outside the destination, and the closing box over the
                                    finished window, saved as NAME-dpi-DPI-*.png

Screenshots go to build/demo/; each view reports what it read from the
dialogs, its exit code and the files it installed.
"""
import importlib.util
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402
from harness import (BOX_TEXT, IDCANCEL, IDC_BROWSE, IDC_DESTEDIT, IDC_DESTEDITTITLE, IDC_LICENSE_TEXT,  # noqa: E402
                     IDC_OWRRENAME, IDC_OWRYES, IDC_PROGRESS, IDC_PROGRESSTITLE, IDC_RENAMENEW, IDOK, THIS_WINDOW)

_spec = importlib.util.spec_from_file_location("make_demo", os.path.join(HERE, "make-demo.py"))
make_demo = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(make_demo)

OUT = os.path.join(harness.SOURCE, "build", "demo")
DEMO_FILES = os.path.join(harness.SOURCE, "examples", "demo", "files")
PROGRAM_FILES = os.path.join(os.environ.get("WINEPREFIX", ""), "drive_c", "Program Files")
WINE = os.environ.get("WINE", harness.WINE)


def demo_files():
    files = {}
    for folder, _, names in os.walk(DEMO_FILES):
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, DEMO_FILES).replace(os.sep, "/")] = f.read()
    return files


def script_values(text):
    """Title, License, Path and TextDone of a script's one-line commands."""
    values = {}
    for line in text.splitlines():
        name, _, value = line.partition("=")
        if name in ("Title", "License", "Path", "TextDone"):
            values[name] = value.strip()
    return values


def wine_reg(*args):
    subprocess.run([WINE, "reg", *args], check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)


def shot(name):
    make_demo.settled_screenshot(os.path.join(OUT, name))


def controls(d, ids):
    return [d.text(i) for i in ids]


def localised(language, script_name, code_page):
    """A whole installation under the language block, photographed at each step."""
    with open(os.path.join(harness.LANGUAGES, script_name), encoding="utf-8") as f:
        script = f.read()
    values = script_values(script)
    files = demo_files()
    comment = script.replace("\n", "\r\n").encode(code_page)
    exe = harness.make_localised_installer(os.path.join(OUT, language + "-setup.exe"),
                                           harness.zip_bytes(files, comment),
                                           harness.example_language(language + ".txt"))
    print(f"{language} installer: {exe} ({os.path.getsize(exe)} bytes)")
    folder = os.path.join(PROGRAM_FILES, values["Path"])
    shutil.rmtree(folder, ignore_errors=True)
    # An older readme.txt is there already, so the replace question comes.
    os.makedirs(folder)
    with open(os.path.join(folder, "readme.txt"), "wb") as f:
        f.write(b"an older readme")
    block = harness.example_language(language + ".txt")
    with harness.Driver(timeout=120) as d:
        d.start(exe)
        d.find(values["License"])
        mirrored = int(d.ask("exstyle", THIS_WINDOW)) & harness.WS_EX_LAYOUTRTL != 0
        print(f"license dialog: buttons {controls(d, (IDOK, IDCANCEL))}, mirrored: {mirrored}")
        shot(f"{language}-licensedlg.png")
        d.click(IDOK)
        d.find(values["Title"])
        mirrored = int(d.ask("exstyle", THIS_WINDOW)) & harness.WS_EX_LAYOUTRTL != 0
        print(f"main dialog: {controls(d, (IDC_DESTEDITTITLE, IDC_BROWSE, IDC_PROGRESSTITLE, IDOK, IDCANCEL))}, "
              f"mirrored: {mirrored}")
        shot(f"{language}-startdlg.png")
        d.click(IDOK)
        d.find(dialog_caption(block, "REPLACEFILEDLG"), ms=60000)
        shot(f"{language}-replace.png")
        d.click(IDC_OWRRENAME)
        d.find(dialog_caption(block, "RENAMEDLG"))
        shot(f"{language}-rename.png")
        d.click(IDCANCEL)
        d.find(dialog_caption(block, "REPLACEFILEDLG"))
        d.click(IDC_OWRYES)
        d.find(values["TextDone"], ms=60000)
        print(f"closing box: {d.text(BOX_TEXT).strip()!r}")
        shot(f"{language}-closing.png")
        d.click(IDOK)
        code = d.wait(30000)
    differ = [name for name, data in files.items()
              if not os.path.isfile(os.path.join(folder, *name.split("/")))
              or open(os.path.join(folder, *name.split("/")), "rb").read() != data]
    print(f"exit code: {code}; " + ("every installed file matches the archive" if not differ else f"differ: {differ}"))
    return 0 if code == 0 and not differ else 1


def dialog_caption(block, dialog):
    """The CAPTION a language block gives `dialog`."""
    section = None
    for line in block.splitlines():
        if line.startswith(":DIALOG"):
            section = line.split()[1]
        elif section == dialog and line.startswith("CAPTION"):
            return line.split(None, 1)[1].strip()
    raise SystemExit(f"demo_views: the language block has no caption for {dialog}")


def use_hebrew_capable_font():
    """Wine's own Tahoma has no Hebrew letters: link it to DejaVu Sans (this prefix only)."""
    wine_reg("add", r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink", "/v", "Tahoma",
             "/t", "REG_MULTI_SZ", "/d", "DejaVuSans.ttf,DejaVu Sans", "/f")


def pictures(name, dpis):
    """LICENSEDLG and STARTDLG of the demo's script at each DPI; the installation is cancelled."""
    with open(os.path.join(harness.SOURCE, "examples", "demo", "script.txt"), encoding="utf-8") as f:
        script = f.read()
    values = script_values(script)
    exe = harness.make_installer(os.path.join(OUT, "pictures-setup.exe"),
                                 harness.zip_bytes(demo_files(), script.replace("\n", "\r\n").encode("cp1252")))
    status = 0
    try:
        for dpi in dpis:
            wine_reg("add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
            with harness.Driver(timeout=60) as d:
                d.start(exe)
                d.find(values["License"])
                shot(f"{name}-dpi-{dpi:03}-licensedlg.png")
                d.click(IDOK)
                d.find(values["Title"])
                shot(f"{name}-dpi-{dpi:03}-startdlg.png")
                d.click(IDCANCEL)
                code = d.wait(30000)
            print(f"{name} at {dpi} DPI: exit code {code} (cancelled)")
            status |= code != 255
    finally:
        wine_reg("add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96", "/f")
    return status


LICENSE_PARAGRAPHS = [
    "Grant of license. You may install and use any number of copies of the software on your devices.",
    "Copies. You may copy the software and share it with others, unchanged and with this license.",
    "No warranty. The software is provided as is, without warranty of any kind.",
    "Limitation of liability. In no event shall the authors be liable for any damages arising from its use.",
    "Termination. This license ends when you fail to comply with any of its terms.",
]


def long_license():
    """55 lines: eleven numbered sections of five lines each."""
    lines = []
    for section in range(1, 12):
        lines.append(f"{section}. " + LICENSE_PARAGRAPHS[(section - 1) % len(LICENSE_PARAGRAPHS)])
        lines += [f"   {section}.{n} Further terms of section {section}, clause {n}." for n in range(1, 4)]
        lines.append("")
    return "\r\n".join(lines)


DIALOGS_SCRIPT = (
    "Title=Quorix Dialogs\r\nLicense=Quorix License Agreement\r\n{\r\n" + long_license() + "\r\n}\r\n"
    "Text\r\n{\r\n<h3>Quorix Dialogs</h3><p>This installer shows every dialog of the module &amp; its texts.</p>"
    "<ul><li>a long license, scrolled</li><li>this introduction</li><li>the replace and rename questions</li></ul>"
    "<p>Press <b>Extract</b> to begin.</p>\r\n}\r\n"
    "TextDone=Installation complete\r\n{\r\nThe dialogs were shown.\r\n}\r\n")


def dialogs(name, dpis):
    """The dialogs of an installation that meets an existing file, at each DPI."""
    files = demo_files()
    exe = harness.make_installer(os.path.join(OUT, "dialogs-setup.exe"),
                                 harness.zip_bytes(files, DIALOGS_SCRIPT.encode("cp1252")))
    dest = os.path.join(OUT, "dialogs-destination")
    status = 0
    try:
        for dpi in dpis:
            wine_reg("add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
            shutil.rmtree(dest, ignore_errors=True)
            os.makedirs(dest)
            with open(os.path.join(dest, "readme.txt"), "wb") as f:
                f.write(b"an older readme")
            prefix = f"{name}-dpi-{dpi:03}"
            with harness.Driver(timeout=60) as d:
                d.start(exe)
                d.find("Quorix License Agreement")
                shot(f"{prefix}-license.png")
                d.ask("scroll", IDC_LICENSE_TEXT, 30)
                shot(f"{prefix}-license-scrolled.png")
                scroll = int(d.ask("style", IDC_LICENSE_TEXT)) & 0x00200000 != 0
                d.click(IDOK)
                d.find("Quorix Dialogs")
                shot(f"{prefix}-intro.png")
                d.ask("settext", IDC_DESTEDIT, harness.windows_path(dest))
                d.click(IDOK)
                d.find("Confirm file replace", ms=30000)
                shot(f"{prefix}-replace.png")
                d.click(IDC_OWRRENAME)
                d.find("Rename")
                shot(f"{prefix}-rename.png")
                d.ask("settext", IDC_RENAMENEW, "..\\readme.txt")
                d.click(IDOK)
                d.find("Warning")
                refusal = d.text(BOX_TEXT)
                shot(f"{prefix}-rename-refused.png")
                d.click(IDOK)
                d.find("Rename")
                d.click(IDCANCEL)
                d.find("Confirm file replace")
                d.click(IDC_OWRYES)
                d.find("Installation complete", ms=30000)
                d.find("Quorix Dialogs")
                finished = (d.text(IDC_DESTEDITTITLE), d.ask("progress", IDC_PROGRESS), d.text(IDOK))
                d.find("Installation complete")
                shot(f"{prefix}-closing.png")
                d.click(IDOK)
                code = d.wait(30000)
            print(f"{name} at {dpi} DPI: license scroll bar {scroll}; refusal {refusal!r}; under the closing box "
                  f"{finished[0]!r}, {finished[1]} %, {finished[2]!r}; exit code {code}")
            status |= code != 0 or not scroll
    finally:
        wine_reg("add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96", "/f")
    return status


def main(argv):
    if not os.environ.get("WINEPREFIX"):
        print("demo_views: run through tools/with-wine.sh (make demo does)", file=sys.stderr)
        return 2
    os.makedirs(OUT, exist_ok=True)
    if argv[:1] == ["german"]:
        return localised("german", "german-script.txt", "cp1252")
    if argv[:1] == ["hebrew"]:
        use_hebrew_capable_font()
        return localised("hebrew", "hebrew-script.txt", "cp1255")
    if argv[:1] == ["pictures"] and len(argv) >= 3:
        return pictures(argv[1], [int(dpi) for dpi in argv[2:]])
    if argv[:1] == ["dialogs"] and len(argv) >= 3:
        return dialogs(argv[1], [int(dpi) for dpi in argv[2:]])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
