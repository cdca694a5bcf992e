#!/usr/bin/env python3
"""Writes the engine target's seeds for the code small archives never reach:
make_seeds.py CORPUS_FOLDER. Python's zipfile and Info-ZIP zip make the
archives (Deflate and LZMA members among them); a few header fields are then
changed by hand. Info-ZIP zip, 7z and bsdtar write a small tree each as they
would for a user (their time blocks reach code no other seed does); the
Unicode path blocks, which none of them writes, are made by hand. A split
archive is one input, its volumes joined by the marker the target splits at."""
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

MARKER = b"QRXVOLUM"
DATE = (2021, 6, 15, 10, 30, 44)


def pattern(size, seed):
    """Bytes that do not repeat within a window, so stored and deflated data differ."""
    out = bytearray(size)
    x = seed
    for i in range(size):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out[i] = (x >> 16) & 0xFF
    return bytes(out)


def zip_of(files, compression=zipfile.ZIP_STORED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", compression) as z:
        for name, data in files.items():
            z.writestr(zipfile.ZipInfo(name, DATE), data, compression)
    return buf.getvalue()


def end_record(archive):
    at = archive.rindex(b"PK\x05\x06")
    return at, list(struct.unpack_from("<IHHHHIIH", archive, at))


def with_end_record(archive, fields):
    at, _ = end_record(archive)
    return archive[:at] + struct.pack("<IHHHHIIH", *fields) + archive[at + 22:]


def write_files(folder, files):
    """Writes each of `files` (name: bytes) under `folder`."""
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def split_by_infozip(files, size="64k"):
    """Info-ZIP's split volumes of `files`, joined by the marker."""
    work = tempfile.mkdtemp()
    try:
        src = os.path.join(work, "src")
        write_files(src, files)
        subprocess.run(["zip", "-q", "-0", "-r", "-X", "-s", size, os.path.join(work, "set.zip"), "."],
                       cwd=src, check=True)
        names = sorted(n for n in os.listdir(work) if n.startswith("set.z") and n != "set.zip")
        parts = []
        for n in names + ["set.zip"]:
            with open(os.path.join(work, n), "rb") as f:
                parts.append(f.read())
        return MARKER.join(parts)
    finally:
        shutil.rmtree(work)


def with_central_extra(archive, index, block, offset=None):
    """Appends `block` to the extra field of central header `index` (0-based);
    `offset` replaces its local header offset field."""
    archive = bytearray(archive)
    at = archive.index(b"PK\x01\x02")
    for _ in range(index):
        at = archive.index(b"PK\x01\x02", at + 4)
    name_length, extra_length = struct.unpack_from("<HH", archive, at + 28)
    struct.pack_into("<H", archive, at + 30, extra_length + len(block))
    if offset is not None:
        struct.pack_into("<I", archive, at + 42, offset)
    insert = at + 46 + name_length + extra_length
    archive[insert:insert] = block
    _, fields = end_record(bytes(archive))
    fields[5] += len(block)  # central directory size
    return with_end_record(bytes(archive), fields)


def strong_encryption_tag():
    """An entry whose central extra field holds the strong-encryption header."""
    block = struct.pack("<HH", 0x0017, 8) + struct.pack("<HHI", 2, 0x6610, 0)
    return with_central_extra(zip_of({"plain.txt": b"plain", "strong.bin": b"locked"}), 1, block)


def negative_local_offsets():
    """An archive behind 100 bytes, whose first entry's ZIP64 offset is -200:
    with the adjustment it is still negative, so the adjustment is set aside
    and the entry skipped; the second entry then finds its header only with
    the adjustment back."""
    archive = zip_of({"a.txt": b"first", "b.txt": b"second"})
    block = struct.pack("<HHq", 0x0001, 8, -200)
    return b"X" * 100 + with_central_extra(archive, 0, block, offset=0xFFFFFFFF)


def made_volumes(case):
    """A split case of the engine tests' archive maker, joined by the marker."""
    maker = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "engine", "make_archives.py")
    work = tempfile.mkdtemp()
    try:
        subprocess.run([sys.executable, maker, work, case], check=True)
        vol = os.path.join(work, case, "vol")
        names = sorted(n for n in os.listdir(vol) if n != "set.zip") + ["set.zip"]
        parts = []
        for n in names:
            with open(os.path.join(vol, n), "rb") as f:
                parts.append(f.read())
        return MARKER.join(parts)
    finally:
        shutil.rmtree(work)


def by_tool(command, files):
    """The archive a real producer writes of `files`: `command` is its
    argument list with "OUT" for the archive's path, run in the files' folder."""
    work = tempfile.mkdtemp()
    try:
        src = os.path.join(work, "src")
        write_files(src, files)
        stamp = 1623753044  # 2021-06-15, as the other seeds' date
        for root, dirs, names in os.walk(src):
            for n in dirs + names:
                os.utime(os.path.join(root, n), (stamp, stamp))
        out = os.path.join(work, "out.zip")
        subprocess.run([out if a == "OUT" else a for a in command], cwd=src, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(work)


# What the producers write besides names and data: Info-ZIP and bsdtar the
# extended timestamp (0x5455) and Unix owner blocks, 7z the NTFS times
# (0x000A), and folders as entries of their own.
PRODUCER_FILES = {"readme.txt": b"Read me first.\r\n" * 20, "docs/guide.txt": b"A guide\n" * 300,
                  "bin/tool.dat": pattern(3000, 3), "empty.txt": b""}


def producer_seeds():
    seeds = {}
    tools = {
        "infozip_timestamps.zip": ["zip", "-q", "-r", "OUT", "."],
        "infozip_stored_timestamps.zip": ["zip", "-q", "-r", "-0", "OUT", "."],
        "sevenzip_ntfs_times.zip": ["7z", "a", "-tzip", "-bd", "-y", "-mtc=on", "OUT", "."],
        "bsdtar_timestamps.zip": ["bsdtar", "--format", "zip", "-cf", "OUT", "."],
    }
    for name, command in tools.items():
        if shutil.which(command[0]):
            seeds[name] = by_tool(command, PRODUCER_FILES)
    return seeds


def unicode_path_block(utf8_name, raw_name, version=1, crc=None):
    """The Unicode path block (0x7075): version, CRC-32 of the raw name, UTF-8 name."""
    crc = zlib.crc32(raw_name) if crc is None else crc
    data = struct.pack("<BI", version, crc) + utf8_name
    return struct.pack("<HH", 0x7075, len(data)) + data


def with_unicode_paths():
    """Raw OEM names with Unicode path blocks in both headers: one that applies,
    one whose CRC belongs to another name, one of another version, one too
    short to hold a name, and one naming a path that climbs out."""
    names = [("\u00dcbung.txt", "\u00dcbung.txt".encode("cp437"), {}),
             ("wrong_crc.txt", b"wrong_crc.txt", {"crc": 1}),
             ("version2.txt", b"version2.txt", {"version": 2}),
             ("short.txt", b"short.txt", None),
             ("../escape.txt", b"inside.txt", {})]
    out, cd = bytearray(), bytearray()
    for i, (utf8, raw, options) in enumerate(names):
        data = b"data %d" % i
        if options is None:
            block = struct.pack("<HH", 0x7075, 5) + struct.pack("<BI", 1, zlib.crc32(raw))
        else:
            block = unicode_path_block(utf8.encode("utf-8"), raw, **options)
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0x5596, 0x52CF, zlib.crc32(data), len(data),
                           len(data), len(raw), len(block)) + raw + block + data
        cd += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0x5596, 0x52CF, zlib.crc32(data),
                          len(data), len(data), len(raw), len(block), 0, 0, 0, 0, offset) + raw + block
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(names), len(names), len(cd), len(out), 0)
    return bytes(out + cd + end)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "stored_over_64k.zip": zip_of({"big.bin": pattern(70000, 1), "small.txt": b"small"}),
        "deflate_over_64k.zip": zip_of({"text.txt": b"".join(b"line %d repeats\n" % (i % 5000)
                                                             for i in range(12000))},
                                       zipfile.ZIP_DEFLATED),
        "entries_70.zip": zip_of({f"d/f{i:02}.txt": b"%d" % i for i in range(70)}),
        "strong_encryption_tag.zip": strong_encryption_tag(),
        "negative_local_offsets.zip": negative_local_offsets(),
        "split_huge_disk_numbers.zip": made_volumes("raw_huge_disk_numbers"),
        "split_spanning_volumes.zip": split_by_infozip({"big.bin": pattern(150000, 2),
                                                       "one.txt": b"one\n" * 40, "two.txt": b"two"}),
        # The first byte picks options: a byte in front of the archive (its
        # offsets then count from the wrong place) asks for the portable code,
        # a second run, replace-all answers and a password in advance.
        "options_portable.zip": bytes([0x36]) + zip_of({"a.txt": b"A" * 3000}, zipfile.ZIP_DEFLATED),
        # LZMA members (Python's own writer: end marker, bit 1), with and without the option byte.
        "lzma_members.zip": zip_of({"text.txt": b"".join(b"row %d of the log\n" % (i % 700) for i in range(9000)),
                                    "small.bin": pattern(300, 3)}, zipfile.ZIP_LZMA),
        "options_lzma.zip": bytes([0x37]) + zip_of({"a.txt": b"AB" * 2000}, zipfile.ZIP_LZMA),
        "unicode_path_blocks.zip": with_unicode_paths(),
    }
    seeds.update(producer_seeds())
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus"))
