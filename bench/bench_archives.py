#!/usr/bin/env python3
"""The Deflate archives the extraction benchmarks share, made once with
Python's zipfile (zlib, level 6) and kept in a folder for later runs:

  many-files.zip  13,057 files of 1 MiB or less, about 200 MB: headers and
                  documentation, the mix of text an application ships
  big-member.zip  one member of 100 MiB: libraries and programs
  one-file.zip    one file of 1 MiB: start-up dominates its extraction

The files come from the system's own folders in path order; where a machine
has fewer of them, seeded generated text makes up the rest, so every machine
gets the same counts and sizes.

usage: bench_archives.py FOLDER   (prints the three archive paths)
"""
import os
import random
import sys
import zipfile

MANY_FILES = 13057
MANY_FILE_LIMIT = 1 << 20
BIG_MEMBER_BYTES = 100 << 20
ONE_FILE_BYTES = 1 << 20


def system_files(roots, limit):
    """Regular files (no links) under roots, in path order, of at most limit bytes."""
    for root in roots:
        for folder, dirs, names in os.walk(root):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                try:
                    if os.path.islink(path) or not os.path.isfile(path):
                        continue
                    if os.path.getsize(path) <= limit and os.access(path, os.R_OK):
                        yield path
                except OSError:
                    continue


def generated_text(seed, size):
    rng = random.Random(seed)
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
             for _ in range(4000)]
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(words) for _ in range(12)) + b"\n"
    return bytes(out[:size])


def read(path):
    with open(path, "rb") as f:
        return f.read()


def stream_bytes(roots, size, seed):
    """size bytes: the files under roots one after another, then generated text."""
    out = bytearray()
    for path in system_files(roots, 1 << 40):
        if len(out) >= size:
            break
        try:
            out += read(path)[: size - len(out)]
        except OSError:
            continue
    if len(out) < size:
        out += generated_text(seed, size - len(out))
    return bytes(out)


def write_zip(path, members):
    """members: (name, bytes) pairs."""
    partial = path + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=6, allowZip64=True) as z:
        for name, data in members:
            z.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 2, 3, 4, 6)), data,
                       compress_type=zipfile.ZIP_DEFLATED, compresslevel=6)
    os.replace(partial, path)


def many_members():
    count = 0
    taken = set()  # Windows names ignore case: "xt_MARK.h" and "xt_mark.h" would be one file
    for path in system_files(["/usr/include", "/usr/share/doc"], MANY_FILE_LIMIT):
        if count == MANY_FILES:
            return
        name = "app" + path.replace(os.sep, "/")
        if name.lower() in taken:
            continue
        try:
            data = read(path)
        except OSError:
            continue
        taken.add(name.lower())
        count += 1
        yield name, data
    for i in range(count, MANY_FILES):
        yield f"app/generated/part{i % 100:02d}/file{i:05d}.txt", generated_text(i, 4096 + (i * 7919) % 30000)


def make_all(folder):
    os.makedirs(folder, exist_ok=True)
    paths = {name: os.path.join(folder, name) for name in ("many-files.zip", "big-member.zip", "one-file.zip")}
    if not os.path.exists(paths["many-files.zip"]):
        write_zip(paths["many-files.zip"], many_members())
    if not os.path.exists(paths["big-member.zip"]):
        data = stream_bytes(["/usr/lib/x86_64-linux-gnu", "/usr/bin"], BIG_MEMBER_BYTES, 1)
        write_zip(paths["big-member.zip"], [("big.bin", data)])
    if not os.path.exists(paths["one-file.zip"]):
        data = stream_bytes(["/usr/share/doc"], ONE_FILE_BYTES, 2)
        write_zip(paths["one-file.zip"], [("readme.txt", data)])
    return paths


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for p in make_all(sys.argv[1]).values():
        print(p)
