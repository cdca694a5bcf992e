#!/usr/bin/env python3
"""qrxsfx build by the tool for Windows under Wine beside the Linux tool, on
the same tree (an application-like mix: text that deflates, data that does
not, many small files), with the same module, level, thread count and
SOURCE_DATE_EPOCH. They take turns for five rounds after one untimed run each.

Rows (build/bench/results.json): each tool's median time in seconds, the
median of the per-round ratio Windows tool under Wine / Linux tool ("x"), and
whether the two installers are byte-identical (1 or 0).

Run through tools/with-wine.sh (run-benchmarks.sh does), with the build
folder as the argument."""
import os
import random
import statistics
import subprocess
import sys
import time

import bench_record

ROUNDS = 5
THREADS = "2"  # run-benchmarks.sh gives the benchmarks two processors


def record(subject, value, unit):
    bench_record.record("qrxsfx build, tool for Windows", subject, value, unit)


def make_tree(root):
    if os.path.isdir(root):
        return
    rng = random.Random(27)
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 10))) for _ in range(4000)]
    for i in range(400):
        folder = os.path.join(root, f"part{i % 20:02}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"doc{i:04}.txt"), "wb") as f:
            f.write(b" ".join(rng.choice(words) for _ in range(rng.randint(200, 4000))))
    os.makedirs(os.path.join(root, "bin"), exist_ok=True)
    for i in range(4):
        with open(os.path.join(root, "bin", f"data{i}.bin"), "wb") as f:
            f.write(rng.randbytes(6 << 20))
    with open(os.path.join(root, "bin", "big.txt"), "wb") as f:
        f.write(b" ".join(rng.choice(words) for _ in range(6_000_000)))


def main():
    build = os.path.abspath(sys.argv[1])
    linux_tool = os.path.join(build, "native", "qrxsfx")
    windows_tool = os.path.join(build, "windows", "qrxsfx-tool.exe")
    module = os.path.join(build, "windows", "qrxsfx.exe")
    wine = os.environ.get("WINE", "/usr/lib/wine/wine64")
    work = os.path.join(os.environ.get("QRX_BENCH_WORK", os.path.join(build, "bench")), "windows-tool")
    tree = os.path.join(work, "tree")
    make_tree(tree)
    env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
    commands = {
        "Linux tool": [linux_tool, "build", "-o", "linux.exe", "--module", module, "--threads", THREADS, "tree"],
        "Windows tool under Wine": [wine, windows_tool, "build", "-o", "windows.exe", "--module", module,
                                    "--threads", THREADS, "tree"],
    }

    def timed(subject):
        start = time.perf_counter()
        subprocess.run(commands[subject], cwd=work, env=env, check=True, capture_output=True)
        return time.perf_counter() - start

    for subject in commands:
        timed(subject)
    times = {subject: [] for subject in commands}
    for _ in range(ROUNDS):
        for subject in commands:
            times[subject].append(timed(subject))
    for subject, values in times.items():
        record(subject, statistics.median(values), "s")
    ratios = [w / l for w, l in zip(times["Windows tool under Wine"], times["Linux tool"])]
    record("Windows tool under Wine / Linux tool", statistics.median(ratios), "x")
    with open(os.path.join(work, "linux.exe"), "rb") as a, open(os.path.join(work, "windows.exe"), "rb") as b:
        record("installers byte-identical", 1.0 if a.read() == b.read() else 0.0, "bool")


if __name__ == "__main__":
    main()
