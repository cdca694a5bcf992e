#!/usr/bin/env python3
"""Writes the lzma target's seeds: make_seeds.py CORPUS_FOLDER. The target
takes a flags byte (bits 0-1 piece size, bit 2 the end-marker flag), the 5
properties bytes, a 4-byte declared size and a raw LZMA stream.

- Python's lzma module (FORMAT_RAW, LZMA1: streams with their end marker) on
  text, noise, long runs and repeats at every distance slot, with properties
  from lc=0 to lc=4, lp and pb up to 4, small and large dictionaries;
- when 7z is installed, the members of its ZIP archives with -m0=LZMA:eos=off
  (streams without the end marker), taken from behind their 4-byte header."""
import hashlib
import lzma
import os
import random
import struct
import subprocess
import sys
import tempfile
import zipfile


def samples():
    rng = random.Random(28)
    text = b"".join(b"line %d of the installer's readme, more or less\n" % i for i in range(3000))
    noise = bytes(rng.randrange(256) for _ in range(20000))
    runs = bytes(100000) + b"\xff" * 5000
    # repeats whose earlier copy lies 2**k bytes back: every distance slot
    spread = bytearray(rng.randrange(256) for _ in range(1 << 17))
    for k in range(1, 17):
        at = (1 << 17) - 64 * k
        spread[at:at + 40] = spread[at - (1 << k):at - (1 << k) + 40]
    mixed = bytes(text[:5000] + noise[:3000] + text[2000:9000] + runs[:4000])
    return [b"", b"a", text, noise, runs, bytes(spread), mixed]


def seed(folder, flags, props, dictionary, declared, stream):
    data = bytes([flags, props]) + struct.pack("<II", dictionary, declared) + stream
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def with_marker(folder):
    for i, plain in enumerate(samples()):
        for lc, lp, pb, dictionary in [(3, 0, 2, 1 << 16), (0, 2, 0, 4096), (4, 0, 4, 1 << 20), (1, 3, 1, 8192)]:
            f = [{"id": lzma.FILTER_LZMA1, "preset": 6, "lc": lc, "lp": lp, "pb": pb, "dict_size": dictionary}]
            stream = lzma.compress(plain, format=lzma.FORMAT_RAW, filters=f)
            seed(folder, 4 | (i % 4), (pb * 5 + lp) * 9 + lc, dictionary, len(plain), stream)


def without_marker(folder):
    if subprocess.run(["sh", "-c", "command -v 7z"], capture_output=True).returncode != 0:
        return
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        os.makedirs(src)
        for i, plain in enumerate(samples()):
            if len(plain) > 16:
                with open(os.path.join(src, "s%d" % i), "wb") as f:
                    f.write(plain)
        archive = os.path.join(tmp, "a.zip")
        subprocess.run(["7z", "a", "-tzip", "-m0=LZMA:eos=off", "-mx9", archive, "."], cwd=src,
                       check=True, capture_output=True)
        raw = open(archive, "rb").read()
        for n, info in enumerate(zipfile.ZipFile(archive).infolist()):
            if info.compress_type != 14:
                continue
            name_length, extra_length = struct.unpack("<HH", raw[info.header_offset + 26:info.header_offset + 30])
            start = info.header_offset + 30 + name_length + extra_length
            member = raw[start:start + info.compress_size]
            props, dictionary = member[4], struct.unpack("<I", member[5:9])[0]
            seed(folder, n % 4, props, dictionary, info.file_size, member[9:])


def main(folder):
    os.makedirs(folder, exist_ok=True)
    with_marker(folder)
    without_marker(folder)


if __name__ == "__main__":
    main(sys.argv[1])
