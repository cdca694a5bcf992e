#!/usr/bin/env python3
"""Makes the engine's end-to-end fixtures with independent tools.

make_archives.py OUTDIR writes one folder per case:
  OUTDIR/<case>/archive     the file to run the engine on (a ZIP, a split set's
                            last volume, or a fake module with an archive behind it)
  OUTDIR/<case>/expected/   the tree the engine must produce
  OUTDIR/<case>/case.txt    lines "exit N", "archive RELPATH",
                            "comment HEX" (UTF-8 of the expected comment) and
                            "mtime SECONDS RELPATH" for checked modification times
Tools: Python's zipfile, Info-ZIP zip, p7zip (7z) and bsdtar; cases whose tool
is missing are left out. A small raw writer makes the hand-built archives
(names in other encodings, hostile names, overlapping members).
"""
import io
import os
import shutil
import struct
import subprocess
import sys
import time
import zipfile
import zlib

OUT = sys.argv[1]
DATE = (2021, 6, 15, 10, 30, 44)


def local_unix(dt):
    return int(time.mktime(dt + (0, 0, -1)))


def dos(dt):
    y, mo, d, h, mi, s = dt
    return ((y - 1980) << 25 | mo << 21 | d << 16 | h << 11 | mi << 5 | s // 2)


class Case:
    def __init__(self, name, exit_code=0):
        self.dir = os.path.join(OUT, name)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(os.path.join(self.dir, "expected"))
        self.meta = {"exit": exit_code, "mtimes": {}, "comment": None}
        self.archive = os.path.join(self.dir, "archive")

    def expect(self, rel, data=None, mtime=None):
        path = os.path.join(self.dir, "expected", rel)
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        if mtime is not None:
            self.meta["mtimes"][rel] = mtime

    def done(self):
        m = self.meta
        lines = [f"exit {m['exit']}", f"archive {m.get('archive', 'archive')}"]
        if m["comment"] is not None:
            lines.append("comment " + m["comment"].encode().hex())
        lines += [f"mtime {t} {rel}" for rel, t in m["mtimes"].items()]
        with open(os.path.join(self.dir, "case.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


def tree(root, files):
    """Writes files {relpath: bytes or None for a folder} below root."""
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    for rel, data in files.items():
        path = os.path.join(root, rel)
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    stamp = local_unix(DATE)
    for dirpath, dirs, names in os.walk(root, topdown=False):
        for n in names + dirs:
            os.utime(os.path.join(dirpath, n), (stamp, stamp))
    return root


SAMPLE = {
    "readme.txt": b"Read me first.\r\n",
    "docs/guide.txt": b"A guide\n" * 300,
    "docs/deep/inner/data.bin": bytes(range(256)) * 40,
    "empty.txt": b"",
}


def expect_tree(case, files, with_times=True):
    stamp = local_unix(DATE)
    for rel, data in files.items():
        case.expect(rel, data, stamp if (with_times and data is not None) else None)


def have(tool):
    return shutil.which(tool) is not None


def run(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# --- a raw writer for hand-built archives ------------------------------------

def raw_zip(entries, comment=b"", prefix=b""):
    """entries: dicts with name (bytes), data, and optional flags, host, version,
    method, crc, extra, cextra, attrs, offset (central local-header offset)."""
    out = bytearray(prefix)
    base = len(prefix)
    central = bytearray()
    for e in entries:
        data = e.get("data", b"")
        crc = e.get("crc", zlib.crc32(data))
        method = e.get("method", 0)
        flags = e.get("flags", 0)
        extra = e.get("extra", b"")
        offset = len(out) - base
        size = e.get("size", len(data))
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0, crc,
                           len(data), size, len(e["name"]), len(extra))
        out += e["name"] + extra + data
        cextra = e.get("cextra", extra)
        version_made = e.get("version", 20) | (e.get("host", 0) << 8)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, version_made, 20, flags, method,
                               dos(DATE) & 0xFFFF, dos(DATE) >> 16, crc, len(data), size,
                               len(e["name"]), len(cextra), 0, 0, 0, e.get("attrs", 0),
                               e.get("offset", offset))
        central += e["name"] + cextra
    cd_offset = len(out) - base
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                       cd_offset, len(comment)) + comment
    return bytes(out)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def fake_module(size=70000, certificates=0):
    """Something shaped like an executable image: "MZ", a PE32+ header whose
    certificate table starts at `certificates` (0: none), then filler."""
    image = bytearray(size)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 60, 128)
    image[128:132] = b"PE\0\0"
    image[128 + 24] = 0x0B
    image[128 + 25] = 2
    struct.pack_into("<I", image, 128 + 132, 16)  # number of data directories
    struct.pack_into("<I", image, 128 + 168, certificates)
    for i in range(512, size):
        image[i] = (i * 7) & 0xFF
    return bytes(image)


# --- cases ---------------------------------------------------------------------

def python_stored():
    c = Case("python_stored")
    src = tree(os.path.join(c.dir, "src"), SAMPLE)
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        for rel in SAMPLE:
            z.write(os.path.join(src, rel), rel)
    expect_tree(c, SAMPLE)
    c.done()


def python_empty():
    c = Case("python_empty", exit_code=1)  # nothing extracted: a warning
    with zipfile.ZipFile(c.archive, "w") as z:
        pass
    c.done()


def python_200():
    c = Case("python_200")
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        for i in range(200):
            info = zipfile.ZipInfo(f"many/f{i:03}.txt", DATE)
            data = (f"entry {i}\n" * (i % 7 + 1)).encode()
            z.writestr(info, data)
            c.expect(f"many/f{i:03}.txt", data, local_unix(DATE))
    c.done()


def python_comment():
    c = Case("python_comment")
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        z.writestr(zipfile.ZipInfo("a.txt", DATE), b"A")
        z.comment = b";The comment\r\nTitle=Demo\r\n"
    c.expect("a.txt", b"A", local_unix(DATE))
    c.meta["comment"] = ";The comment\r\nTitle=Demo\r\n"
    c.done()


def python_utf8_names():
    c = Case("python_utf8_names")
    names = ["caf\u00e9/r\u00e9sum\u00e9.txt", "\u65e5\u672c\u8a9e.txt", "emoji_\U0001F600.txt"]
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        for n in names:
            z.writestr(zipfile.ZipInfo(n, DATE), n.encode())
            c.expect(n, n.encode(), local_unix(DATE))
    c.done()


def python_data_descriptor():
    c = Case("python_data_descriptor")

    class Unseekable(io.RawIOBase):
        def __init__(self, f):
            self.f = f
        def writable(self):
            return True
        def write(self, b):
            return self.f.write(b)

    with open(c.archive, "wb") as raw:
        with zipfile.ZipFile(Unseekable(raw), "w", zipfile.ZIP_STORED) as z:
            for rel, data in SAMPLE.items():
                z.writestr(zipfile.ZipInfo(rel, DATE), data)
    expect_tree(c, SAMPLE)
    c.done()


def python_zip64():
    c = Case("python_zip64")
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        for rel, data in SAMPLE.items():
            with z.open(zipfile.ZipInfo(rel, DATE), "w", force_zip64=True) as f:
                f.write(data)
    expect_tree(c, SAMPLE)
    c.done()


def python_deflate():
    c = Case("python_deflate")
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_DEFLATED) as z:
        for rel, data in SAMPLE.items():
            z.writestr(zipfile.ZipInfo(rel, DATE), data, zipfile.ZIP_DEFLATED)
    expect_tree(c, SAMPLE)
    c.done()


def infozip_folders():
    if not have("zip"):
        return
    c = Case("infozip_folders")
    files = dict(SAMPLE)
    files["emptydir"] = None
    files["docs/emptysub"] = None
    src = tree(os.path.join(c.dir, "src"), files)
    run(["zip", "-q", "-0", "-r", "-X", c.archive + ".zip", "."], src)
    os.rename(c.archive + ".zip", c.archive)
    expect_tree(c, files)
    # Folder entries get their times after the files in them are written.
    for folder in ["emptydir", "docs/emptysub", "docs", "docs/deep/inner"]:
        c.meta["mtimes"][folder] = local_unix(DATE)
    c.done()


def infozip_unix_names():
    """Info-ZIP on Linux stores UTF-8 names from a Unix host without bit 11."""
    if not have("zip"):
        return
    c = Case("infozip_unix_names")
    files = {"na\u00efve/\u00fcber.txt": b"umlaut", "plain.txt": b"plain"}
    src = tree(os.path.join(c.dir, "src"), files)
    run(["zip", "-q", "-0", "-r", "-X", c.archive + ".zip", "."], src)
    os.rename(c.archive + ".zip", c.archive)
    expect_tree(c, files)
    c.done()


def infozip_zip64():
    if not have("zip"):
        return
    c = Case("infozip_zip64")
    src = tree(os.path.join(c.dir, "src"), SAMPLE)
    run(["zip", "-q", "-0", "-r", "-X", "-fz", c.archive + ".zip", "."], src)
    os.rename(c.archive + ".zip", c.archive)
    expect_tree(c, SAMPLE)
    c.done()


def infozip_split():
    if not have("zip"):
        return
    c = Case("infozip_split")
    big = bytes((i * 2654435761 >> 13) & 0xFF for i in range(300000))
    files = {"big.bin": big, "small/one.txt": b"one\n" * 50, "small/two.txt": b"two"}
    src = tree(os.path.join(c.dir, "src"), files)
    vol = os.path.join(c.dir, "vol")
    os.makedirs(vol)
    run(["zip", "-q", "-0", "-r", "-X", "-s", "64k", os.path.join(vol, "set.zip"), "."], src)
    c.meta["archive"] = "vol/set.zip"
    expect_tree(c, files)
    c.done()


def infozip_data_descriptor():
    """zip writing to a pipe puts the sizes behind the data."""
    if not have("zip"):
        return
    c = Case("infozip_stream")
    src = tree(os.path.join(c.dir, "src"), SAMPLE)
    with open(c.archive, "wb") as out:
        subprocess.run(["zip", "-q", "-0", "-r", "-X", "-", "."], cwd=src, stdout=out, check=True)
    expect_tree(c, SAMPLE)
    c.done()


COMPRESSIBLE = {
    "text/lines.txt": b"".join(b"line %d of a text that repeats itself\n" % (i % 97) for i in range(20000)),
    "text/short.txt": b"short",
    "bin/noise.bin": bytes((i * 2654435761 >> 7) & 0xFF for i in range(70000)),
    "zero.bin": bytes(200000),
}


def infozip_deflate():
    if not have("zip"):
        return
    c = Case("infozip_deflate")
    src = tree(os.path.join(c.dir, "src"), COMPRESSIBLE)
    run(["zip", "-q", "-9", "-r", "-X", c.archive + ".zip", "."], src)
    os.rename(c.archive + ".zip", c.archive)
    expect_tree(c, COMPRESSIBLE)
    c.done()


def sevenzip_deflate64():
    if not have("7z"):
        return
    c = Case("sevenzip_deflate64")
    src = tree(os.path.join(c.dir, "src"), COMPRESSIBLE)
    run(["7z", "a", "-tzip", "-mm=Deflate64", "-mx9", c.archive + ".zip", "."], src)
    os.rename(c.archive + ".zip", c.archive)
    expect_tree(c, COMPRESSIBLE)
    c.done()


def bsdtar_deflate():
    if not have("bsdtar"):
        return
    c = Case("bsdtar_deflate")
    src = tree(os.path.join(c.dir, "src"), COMPRESSIBLE)
    run(["bsdtar", "-c", "-f", c.archive, "--format", "zip", "text", "bin", "zero.bin"], src)
    expect_tree(c, COMPRESSIBLE)
    c.done()


def sevenzip_stored():
    if not have("7z"):
        return
    c = Case("sevenzip_stored")
    src = tree(os.path.join(c.dir, "src"), SAMPLE)
    run(["7z", "a", "-tzip", "-mx0", c.archive + ".zip", "."], src)
    os.rename(c.archive + ".zip", c.archive)
    expect_tree(c, SAMPLE)
    c.done()


def bsdtar_stored():
    if not have("bsdtar"):
        return
    c = Case("bsdtar_stored")
    src = tree(os.path.join(c.dir, "src"), SAMPLE)
    run(["bsdtar", "-c", "-f", c.archive, "--format", "zip", "--options", "zip:compression=store",
         "readme.txt", "docs", "empty.txt"], src)
    expect_tree(c, SAMPLE)
    c.done()


def module_offsets_from_archive_start():
    """An archive simply appended to a module: offsets count from the archive."""
    c = Case("module_archive_offsets")
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        for rel, data in SAMPLE.items():
            z.writestr(zipfile.ZipInfo(rel, DATE), data)
    write(c.archive, fake_module() + buf.getvalue())
    expect_tree(c, SAMPLE)
    c.done()


def module_deflate():
    """Deflate members appended to a module: offsets count from the archive."""
    c = Case("module_deflate")
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for rel, data in COMPRESSIBLE.items():
            z.writestr(zipfile.ZipInfo(rel, DATE), data, zipfile.ZIP_DEFLATED)
    write(c.archive, fake_module(300000) + buf.getvalue())
    expect_tree(c, COMPRESSIBLE)
    c.done()


def module_with_signature():
    """A signed module: the certificate table follows the archive."""
    c = Case("module_signed")
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        for rel, data in SAMPLE.items():
            z.writestr(zipfile.ZipInfo(rel, DATE), data)
        z.comment = b"Title=Signed\r\n"
    archive = buf.getvalue()
    image = fake_module(70000, 70000 + len(archive))
    write(c.archive, image + archive + b"\x30\x82" + bytes(3000))
    expect_tree(c, SAMPLE)
    c.meta["comment"] = "Title=Signed\r\n"
    c.done()


def module_archive_inside_signature():
    """A certificate table that claims to start before the central directory."""
    c = Case("module_inside_signature", exit_code=3)
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        z.writestr(zipfile.ZipInfo("a.txt", DATE), b"A")
    write(c.archive, fake_module(70000, 70010) + buf.getvalue())
    c.done()


def module_offsets_from_module_start():
    """zip -A adjusts the offsets to count from the start of the file."""
    if not have("zip"):
        return
    c = Case("module_file_offsets")
    src = tree(os.path.join(c.dir, "src"), SAMPLE)
    plain = os.path.join(c.dir, "plain.zip")
    run(["zip", "-q", "-0", "-r", "-X", plain, "."], src)
    with open(plain, "rb") as f:
        write(c.archive, fake_module(70001) + f.read())
    run(["zip", "-q", "-A", c.archive], c.dir)
    expect_tree(c, SAMPLE)
    c.done()


def raw_name_encodings():
    c = Case("raw_name_encodings")
    entries = [
        # MS-DOS host, no flag: OEM (code page 437) text.
        {"name": "\u00dcbung.txt".encode("cp437"), "data": b"oem", "host": 0},
        # Unix host, UTF-8 bytes without bit 11: taken as UTF-8.
        {"name": "unix_\u00e9t\u00e9.txt".encode("utf-8"), "data": b"unix", "host": 3},
        # The same UTF-8 bytes from an MS-DOS host are OEM text (box-drawing
        # characters, which the ANSI code page lacks: the native tables give "?").
        {"name": "dos_\u00e9.txt".encode("utf-8"), "data": b"dos", "host": 0},
        {"name": b"caf\x82.txt", "data": b"cafe", "host": 0},
        # UTF-8 flag with a sequence above U+10FFFF: only that character is dropped.
        {"name": b"big_\xf4\x90\x80\x80cp.txt", "data": b"big", "flags": 0x800},
    ]
    write(c.archive, raw_zip(entries))
    c.expect("\u00dcbung.txt", b"oem")
    c.expect("unix_\u00e9t\u00e9.txt", b"unix")
    c.expect("dos_??.txt", b"dos")
    c.expect("caf\u00e9.txt", b"cafe")
    c.expect("big_cp.txt", b"big")
    c.done()


def raw_hostile_names():
    c = Case("raw_hostile_names")
    names = {
        b"../up.txt": "up.txt",
        b"/abs.txt": "abs.txt",
        b"C:\\drive\\d.txt": "drive/d.txt",
        b"\\\\server\\share\\unc.txt": "unc.txt",
        b"a/../../b.txt": "b.txt",
        b"..\\..\\back.txt": "back.txt",
        b"sub/./mixed\\sep.txt": "sub/./mixed/sep.txt",
        b"x/.. /y.txt": "y.txt",
        b"z/.../w.txt": "w.txt",
        b"c:d:e.txt": "d_e.txt",
    }
    entries = [{"name": raw, "data": raw} for raw in names]
    write(c.archive, raw_zip(entries))
    for raw, rel in names.items():
        c.expect(os.path.normpath(rel), raw)
    c.done()


def raw_folders_and_sizes():
    c = Case("raw_folders_and_sizes")
    entries = [
        {"name": b"docs/", "host": 3, "attrs": 0o40755 << 16},
        # An MS-DOS folder bit on an entry with data: a file after all.
        {"name": b"dosfile", "data": b"data", "host": 0, "attrs": 0x10},
        {"name": b"dosdir", "host": 0, "attrs": 0x10},
        # Packed data longer than the declared size: only the declared bytes
        # are written and checksummed.
        {"name": b"longer.bin", "data": b"12345EXTRA", "size": 5, "crc": zlib.crc32(b"12345")},
    ]
    write(c.archive, raw_zip(entries))
    c.expect("docs")
    c.expect("dosfile", b"data")
    c.expect("dosdir")
    c.expect("longer.bin", b"12345")
    c.done()


def raw_overlap():
    c = Case("raw_overlap", exit_code=3)
    data = bytes(2000)
    entries = [{"name": b"one.bin", "data": data}, {"name": b"two.bin", "data": data, "offset": 0}]
    write(c.archive, raw_zip(entries))
    c.expect("one.bin", data)
    c.done()


def raw_bad_crc():
    c = Case("raw_bad_crc", exit_code=3)
    entries = [{"name": b"good.txt", "data": b"good"}, {"name": b"bad.txt", "data": b"bad", "crc": 1},
               # A broken read-only member is deleted too (its attribute must not protect it).
               {"name": b"bad_ro.txt", "data": b"bad", "crc": 1, "host": 0, "attrs": 0x21}]
    write(c.archive, raw_zip(entries))
    c.expect("good.txt", b"good")
    c.done()


def raw_unknown_method():
    c = Case("raw_unknown_method", exit_code=1)
    write(c.archive, raw_zip([{"name": b"m12.bin", "data": b"xx", "method": 12}]))
    c.done()


for make in [python_stored, python_empty, python_200, python_comment, python_utf8_names,
             python_data_descriptor, python_zip64, python_deflate, infozip_folders,
             infozip_unix_names, infozip_zip64, infozip_split, infozip_data_descriptor,
             sevenzip_stored, bsdtar_stored, infozip_deflate, sevenzip_deflate64, bsdtar_deflate, module_offsets_from_archive_start,
             module_deflate, module_offsets_from_module_start, module_with_signature, module_archive_inside_signature,
             raw_name_encodings, raw_hostile_names,
             raw_folders_and_sizes, raw_overlap, raw_bad_crc, raw_unknown_method]:
    make()
