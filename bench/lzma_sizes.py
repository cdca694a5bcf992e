#!/usr/bin/env python3
"""Installer sizes with LZMA members beside the other ways to pack the same
files: `qrxsfx build --method lzma` (level 9) and `--method deflate` (the
default), Info-ZIP's `zip -9`, `7z a -tzip -m0=LZMA -mx=9` and, when it is
installed, NSIS's `makensis` with `SetCompressor /SOLID lzma`. The trees are
those of bench_archives.py (many files, one big member, one small file) and a
large Windows program from a package (Wine's mshtml.dll).

Rows (build/bench/results.json), per tree: each subject's archive in bytes
(for our installers the archive behind the module, so that all compare the
packed files alone; the whole installer is a row of its own), the ratios
lzma/7z and lzma/deflate, and each subject's time to pack in seconds.

usage: lzma_sizes.py BUILD_FOLDER
"""
import os
import shutil
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_archives  # noqa: E402
from bench_record import record  # noqa: E402

WINDOWS_PROGRAM = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/mshtml.dll"


def trees(work):
    """(name, folder) of each tree, unpacked once under work."""
    archives = bench_archives.make_all(os.path.join(work, "archives"))
    out = []
    for name in ("many-files", "big-member", "one-file"):
        folder = os.path.join(work, "lzma-trees", name)
        if not os.path.isdir(folder):
            with zipfile.ZipFile(archives[name + ".zip"]) as z:
                z.extractall(folder + ".part")
            os.replace(folder + ".part", folder)
        out.append((name, folder))
    if os.path.exists(WINDOWS_PROGRAM):
        folder = os.path.join(work, "lzma-trees", "windows-program")
        if not os.path.isdir(folder):
            os.makedirs(folder + ".part", exist_ok=True)
            shutil.copy(WINDOWS_PROGRAM, folder + ".part")
            os.replace(folder + ".part", folder)
        out.append(("windows-program", folder))
    return out


def timed(args, cwd=None):
    start = time.monotonic()
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def nsis_script(folder, output):
    return "\n".join([
        "SetCompressor /SOLID lzma",
        f'OutFile "{output}"',
        "InstallDir $TEMP\\bench",
        "Section",
        "SetOutPath $INSTDIR",
        f'File /r "{folder}/*"',
        "SectionEnd", ""])


def main(build):
    # Absolute: the packers run in the folder they pack, and write there by name.
    work = os.path.abspath(os.environ.get("QRX_BENCH_WORK", os.path.join(build, "bench")))
    tool = os.path.join(build, "native", "qrxsfx")
    module = os.path.join(build, "windows", "qrxsfx.exe")
    module_bytes = os.path.getsize(module)
    out = os.path.join(work, "lzma-sizes")
    os.makedirs(out, exist_ok=True)
    for name, folder in trees(work):
        bench = "installer size " + name
        sizes = {}
        for method in ("lzma", "deflate"):
            exe = os.path.join(out, f"{name}-{method}.exe")
            seconds = timed([tool, "build", "--quiet", "--module", module, "--method", method, "-o", exe, folder])
            sizes["qrxsfx " + method] = os.path.getsize(exe) - module_bytes
            record(bench, f"qrxsfx {method} installer", os.path.getsize(exe), "bytes")
            record("pack time " + name, "qrxsfx " + method, seconds, "s")
        others = [("zip -9", ["zip", "-q", "-9", "-r", "-X"]),
                  ("7z lzma mx9", ["7z", "a", "-tzip", "-m0=LZMA", "-mx=9"])]
        for subject, command in others:
            archive = os.path.join(out, f"{name}-{subject.split()[0]}.zip")
            if os.path.exists(archive):
                os.remove(archive)
            seconds = timed(command + [archive, "."], cwd=folder)
            sizes[subject] = os.path.getsize(archive)
            record("pack time " + name, subject, seconds, "s")
        if shutil.which("makensis"):
            exe = os.path.join(out, f"{name}-nsis.exe")
            script = os.path.join(out, f"{name}.nsi")
            with open(script, "w") as f:
                f.write(nsis_script(os.path.abspath(folder), exe))
            seconds = timed(["makensis", "-V1", script])
            sizes["makensis solid lzma (installer)"] = os.path.getsize(exe)
            record("pack time " + name, "makensis solid lzma", seconds, "s")
        for subject, size in sizes.items():
            record(bench, subject, size, "bytes")
        record(bench, "qrxsfx lzma / 7z lzma mx9", sizes["qrxsfx lzma"] / sizes["7z lzma mx9"], "ratio")
        record(bench, "qrxsfx lzma / qrxsfx deflate", sizes["qrxsfx lzma"] / sizes["qrxsfx deflate"], "ratio")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
