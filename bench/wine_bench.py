#!/usr/bin/env python3
"""The module under Wine beside 7za.exe, on the archives of bench_archives.py:
many files, one big member, one small file. Each is installed silently with
-sq (no window at all), -s1 (the dialog hidden) and -s2 (the dialog shown),
and extracted by 7za.exe
(7-Zip's console archiver, the npm package 7zip-bin's win/x64 binary, fetched
into the build folder when missing) and by qrx-unpack.exe (the engine alone,
to tell the engine's time from the dialog's). For the one small file the floors
of start-up take their turns too: a Windows program that returns at once and
one that creates a never-shown window (qrx-startup-floor.exe), and the module's
-sq and -s1 times are set against them. The subjects take turns in every
round, each into a new empty folder of the same kind, after one untimed run
each that warms the wineserver and the file cache.

Rows (build/bench/results.json): each subject's median time in seconds, and
per subject the median over the rounds of its time divided by 7za.exe's in
the same round ("x"). With --requests it counts instead, for the notes, the
wineserver requests of one run of each subject (by a tracing server, per
process) and prints them by request name.

Run through tools/with-wine.sh (run-benchmarks.sh does), with the build
folder as the argument.
"""
import collections
import os
import re
import shutil
import statistics
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_archives  # noqa: E402
from bench_record import record  # noqa: E402

WINE = os.environ.get("WINE", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("WINESERVER", "/usr/lib/wine/wineserver")
SEVEN_ZIP_BIN = "7zip-bin@5.2.0"
ROUNDS = int(os.environ.get("QRX_WINE_ROUNDS", "5"))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def fetch_7za(folder):
    """7za.exe from npm's 7zip-bin, installed under folder once."""
    exe = os.path.join(folder, "node_modules", "7zip-bin", "win", "x64", "7za.exe")
    if not os.path.exists(exe):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--no-save", "--loglevel=error", "--prefix", folder,
                        SEVEN_ZIP_BIN], check=True, stdout=subprocess.DEVNULL)
    return exe


class Case:
    """One archive and the commands that extract it into a folder."""

    def __init__(self, name, archive, work, module, unpack, seven_zip, floor=None):
        self.name = name
        self.archive = archive
        with zipfile.ZipFile(archive) as z:
            infos = [i for i in z.infolist() if not i.is_dir()]
        self.files = len(infos)
        self.bytes = sum(i.file_size for i in infos)
        self.installer = os.path.join(work, name + "-setup.exe")
        if not os.path.exists(self.installer) or os.path.getmtime(self.installer) < max(
                os.path.getmtime(module), os.path.getmtime(archive)):
            with open(self.installer, "wb") as out:
                for part in (module, archive):
                    with open(part, "rb") as f:
                        shutil.copyfileobj(f, out)
        self.commands = {
            "7za.exe": lambda dest: [seven_zip, "x", "-y", "-bd", "-o" + windows_path(dest),
                                     windows_path(archive)],
            "qrx-unpack.exe": lambda dest: [unpack, windows_path(archive), "-o" + windows_path(dest), "-y"],
            "module -sq": lambda dest: [self.installer, "-sq", "-d" + windows_path(dest)],
            "module -s1": lambda dest: [self.installer, "-s1", "-d" + windows_path(dest)],
            "module -s2": lambda dest: [self.installer, "-s2", "-d" + windows_path(dest)],
        }
        # Programs that extract nothing: only timed, never checked.
        self.floors = {}
        if floor and self.files == 1 and self.bytes < 10 << 20:
            self.floors = {"empty program": lambda dest: [floor],
                           "hidden window": lambda dest: [floor, "window"]}
            self.commands.update(self.floors)

    def run(self, subject, dest):
        """Seconds one extraction takes; the folder is emptied first, untimed."""
        shutil.rmtree(dest, ignore_errors=True)
        os.makedirs(dest)
        subprocess.run(["sync"])
        command = [WINE] + self.commands[subject](dest)
        start = time.perf_counter()
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        if result.returncode != 0:
            raise RuntimeError(f"{subject} on {self.name} ended with {result.returncode}")
        return seconds

    def check(self, dest):
        files, size = 0, 0
        for folder, _, names in os.walk(dest):
            for n in names:
                files += 1
                size += os.path.getsize(os.path.join(folder, n))
        if (files, size) != (self.files, self.bytes):
            raise RuntimeError(f"{self.name}: {files} files, {size} bytes extracted; "
                               f"expected {self.files}, {self.bytes}")


class Desktop:
    """Keeps Wine's desktop process running, as a Windows session always has
    its desktop: without a window of its own open, Wine ends the desktop
    process with the last window and starts it anew for the next program
    that makes one (the module does, 7za.exe does not)."""

    def __enter__(self):
        self.keeper = subprocess.Popen([WINE, "notepad.exe"], stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(3)
        return self

    def __exit__(self, *exc):
        self.keeper.terminate()
        self.keeper.wait()
        subprocess.run([WINE, "taskkill", "/f", "/im", "notepad.exe"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def measure(case, out, condition=""):
    subjects = list(case.commands)
    dests = {s: os.path.join(out, "out-" + s.replace(" ", "").replace(".exe", "")) for s in subjects}
    for s in subjects:  # warm-up, and every subject must extract everything
        case.run(s, dests[s])
        if s in case.floors:
            continue
        try:
            case.check(dests[s])
        except RuntimeError as error:
            raise RuntimeError(f"{s}: {error}") from None
    times = collections.defaultdict(list)
    # A small archive takes a fraction of a second: more rounds steady its median.
    rounds = ROUNDS * 3 if case.bytes < 10 << 20 else ROUNDS
    for _ in range(rounds):
        for s in subjects:
            times[s].append(case.run(s, dests[s]))
    for s in subjects:
        shutil.rmtree(dests[s], ignore_errors=True)
    benchmark = f"wine {case.name} ({case.files} files, {case.bytes / 1e6:.0f} MB){condition}"
    for s in subjects:
        record(benchmark, s, statistics.median(times[s]), "s")
    for s in subjects:
        if s != "7za.exe" and s not in case.floors:
            ratios = [a / b for a, b in zip(times[s], times["7za.exe"])]
            record(benchmark, s + " / 7za.exe", statistics.median(ratios), "x")
    for s in ("module -sq", "module -s1"):
        for floor in case.floors:
            ratios = [a / b for a, b in zip(times[s], times[floor])]
            record(benchmark, f"{s} / {floor}", statistics.median(ratios), "x")


# ---- request counting (--requests), for the notes ----

REQUEST = re.compile(r"^([0-9a-f]+): ([a-z_]+)\( ")
FIRST_THREAD = re.compile(r"^([0-9a-f]+): init_first_thread\(\) = 0 \{ pid=([0-9a-f]+)")
NEW_THREAD = re.compile(r"^([0-9a-f]+): new_thread\(\) = 0 \{ tid=([0-9a-f]+)")
IMAGE = re.compile(r'^([0-9a-f]+): get_startup_info\(\) = 0 \{.*imagepath=L"([^"]*)"')


def count_requests(case, subject, out):
    """Requests of the second of two runs, by process image and request name."""
    dest = os.path.join(out, "out-requests")
    log = os.path.join(out, "server-trace.txt")
    subprocess.run([WINESERVER, "-k"])
    subprocess.run([WINESERVER, "-w"])
    with open(log, "w") as trace:
        server = subprocess.Popen([WINESERVER, "-f", "-d2", "-p"], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=trace)
        time.sleep(1)
        subprocess.run([WINE, "cmd.exe", "/c", "exit"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        case.run(subject, dest)
        time.sleep(1)
        start = os.path.getsize(log)
        case.run(subject, dest)
        time.sleep(1)
    subprocess.run([WINESERVER, "-k"])
    server.wait()
    with open(log, errors="replace") as f:
        f.seek(start)
        lines = f.read().splitlines()
    process_of, image_of = {}, {}
    for line in lines:  # threads to processes first: a thread's first request comes before its reply
        m = FIRST_THREAD.match(line)
        if m:
            process_of[m.group(1)] = m.group(2)
        m = NEW_THREAD.match(line)
        if m:
            process_of[m.group(2)] = process_of.get(m.group(1), "?")
        m = IMAGE.match(line)
        if m:
            image_of[process_of.get(m.group(1), "?")] = m.group(2).split("\\")[-1]
    counts = collections.defaultdict(collections.Counter)
    for line in lines:
        m = REQUEST.match(line)
        if m:
            counts[process_of.get(m.group(1), "?")][m.group(2)] += 1
    if counts:
        image_of.setdefault(next(iter(counts)), subject)  # the first process is the one started
    print(f"== {subject} on {case.name} ({case.files} files)")
    for process, c in sorted(counts.items(), key=lambda pc: -sum(pc[1].values())):
        total = sum(c.values())
        top = ", ".join(f"{name} {n}" for name, n in c.most_common(8))
        print(f"  {image_of.get(process, process)}: {total} requests, {total / case.files:.1f} per file; {top}")
    os.remove(log)
    # The run ends with a server again, as with-wine.sh left it.
    subprocess.Popen([WINESERVER, "-p"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL).wait()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = args[0] if args else "build"
    out = os.path.join(build, "bench", "wine")
    module = os.path.join(build, "windows", "qrxsfx.exe")
    unpack = os.path.join(build, "windows", "qrx-unpack.exe")
    floor = os.path.join(build, "windows", "qrx-startup-floor.exe")
    os.makedirs(out, exist_ok=True)
    seven_zip = fetch_7za(os.path.join(build, "bench", "7zip-bin"))
    archives = bench_archives.make_all(os.path.join(build, "bench", "archives"))
    only = os.environ.get("QRX_BENCH_FILTER")
    cases = [Case(name[:-4], path, out, module, unpack, seven_zip, floor) for name, path in archives.items()
             if not only or only in name]
    for case in cases:
        if "--requests" in sys.argv:
            for subject in case.commands:
                count_requests(case, subject, out)
            continue
        with Desktop():
            measure(case, out)
        if case.files == 1 and case.bytes < 10 << 20:
            # Start-up dominates here: once more with the desktop process
            # started by each run that makes a window, as a bare wineserver has it.
            measure(case, out, ", no desktop running")


if __name__ == "__main__":
    main()
