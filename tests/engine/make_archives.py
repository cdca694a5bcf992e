#!/usr/bin/env python3
"""Makes the engine's end-to-end fixtures with independent tools.

make_archives.py OUTDIR [CASE ...] writes one folder per case (every case
when none is named):
  OUTDIR/<case>/archive     the file to run the engine on (a ZIP, a split set's
                            last volume, or a fake module with an archive behind it)
  OUTDIR/<case>/expected/   the tree the engine must produce
  OUTDIR/<case>/case.txt    lines "exit N" (what RunEngine returns), "module_exit N"
                            (what the module and qrx-unpack end with: the error
                            tracker's code, which keeps a higher code reported
                            during the run), "archive RELPATH", "comment HEX"
                            (UTF-8 of the expected comment) and
                            "mtime SECONDS RELPATH" for checked modification times
make_archives.py --list prints the names of the cases it can make here.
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

DATE = (2021, 6, 15, 10, 30, 44)


def local_unix(dt):
    return int(time.mktime(dt + (0, 0, -1)))


def dos(dt):
    y, mo, d, h, mi, s = dt
    return ((y - 1980) << 25 | mo << 21 | d << 16 | h << 11 | mi << 5 | s // 2)


class Case:
    def __init__(self, out, name, exit_code=0, module_exit=None):
        self.dir = os.path.join(out, name)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(os.path.join(self.dir, "expected"))
        self.meta = {"exit": exit_code, "mtimes": {}, "comment": None,
                     "module_exit": exit_code if module_exit is None else module_exit}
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
        lines = [f"exit {m['exit']}", f"module_exit {m['module_exit']}",
                 f"archive {m.get('archive', 'archive')}"]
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

def raw_zip(entries, comment=b"", prefix=b"", central=None):
    """entries: dicts with name (bytes), data, and optional flags, host, version,
    method, crc, size, extra, cextra, attrs, disk, offset (central local-header
    offset). central: the directory as (entry index, overrides) pairs, so that
    several central headers may name one local record; by default one header
    per entry, in order."""
    out = bytearray(prefix)
    base = len(prefix)
    offsets = []
    for e in entries:
        data = e.get("data", b"")
        extra = e.get("extra", b"")
        offsets.append(len(out) - base)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, e.get("flags", 0), e.get("method", 0), 0, 0,
                           e.get("crc", zlib.crc32(data)), len(data), e.get("size", len(data)),
                           len(e["name"]), len(extra))
        out += e["name"] + extra + data
    cd = bytearray()
    headers = central if central is not None else [(i, {}) for i in range(len(entries))]
    for index, overrides in headers:
        e = dict(entries[index], **overrides)
        data = e.get("data", b"")
        cextra = e.get("cextra", e.get("extra", b""))
        version_made = e.get("version", 20) | (e.get("host", 0) << 8)
        cd += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, version_made, 20, e.get("flags", 0),
                          e.get("method", 0), dos(DATE) & 0xFFFF, dos(DATE) >> 16,
                          e.get("crc", zlib.crc32(data)), len(data), e.get("size", len(data)),
                          len(e["name"]), len(cextra), 0, e.get("disk", 0), 0, e.get("attrs", 0),
                          e.get("offset", offsets[index]))
        cd += e["name"] + cextra
    cd_offset = len(out) - base
    out += cd
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(headers), len(headers), len(cd),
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
#
# CASES maps each case's name to (maker, the tool it needs or None, exit,
# module_exit). A maker fills the Case it is given.

CASES = {}


def case(name, needs=None, exit_code=0, module_exit=None):
    def register(make):
        CASES[name] = (make, needs, exit_code, module_exit)
        return make
    return register


@case("python_stored")
def python_stored(c):
    src = tree(os.path.join(c.dir, "src"), SAMPLE)
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        for rel in SAMPLE:
            z.write(os.path.join(src, rel), rel)
    expect_tree(c, SAMPLE)


# Nothing extracted: the engine's result is a warning; the run has already
# raised "no file was processed", which the module ends with.
@case("python_empty", exit_code=1, module_exit=10)
def python_empty(c):
    with zipfile.ZipFile(c.archive, "w") as z:
        pass


@case("python_200")
def python_200(c):
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        for i in range(200):
            info = zipfile.ZipInfo(f"many/f{i:03}.txt", DATE)
            data = (f"entry {i}\n" * (i % 7 + 1)).encode()
            z.writestr(info, data)
            c.expect(f"many/f{i:03}.txt", data, local_unix(DATE))


@case("python_comment")
def python_comment(c):
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        z.writestr(zipfile.ZipInfo("a.txt", DATE), b"A")
        z.comment = b";The comment\r\nTitle=Demo\r\n"
    c.expect("a.txt", b"A", local_unix(DATE))
    c.meta["comment"] = ";The comment\r\nTitle=Demo\r\n"


@case("python_utf8_names")
def python_utf8_names(c):
    names = ["caf\u00e9/r\u00e9sum\u00e9.txt", "\u65e5\u672c\u8a9e.txt", "emoji_\U0001F600.txt"]
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        for n in names:
            z.writestr(zipfile.ZipInfo(n, DATE), n.encode())
            c.expect(n, n.encode(), local_unix(DATE))


@case("python_data_descriptor")
def python_data_descriptor(c):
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


@case("python_zip64")
def python_zip64(c):
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_STORED) as z:
        for rel, data in SAMPLE.items():
            with z.open(zipfile.ZipInfo(rel, DATE), "w", force_zip64=True) as f:
                f.write(data)
    expect_tree(c, SAMPLE)


@case("python_deflate")
def python_deflate(c):
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_DEFLATED) as z:
        for rel, data in SAMPLE.items():
            z.writestr(zipfile.ZipInfo(rel, DATE), data, zipfile.ZIP_DEFLATED)
    expect_tree(c, SAMPLE)


@case("python_lzma")
def python_lzma(c):
    """Python's own LZMA writer (method 14, end marker, bit 1), not liblzma's raw LZMA1 filter through 7z."""
    with zipfile.ZipFile(c.archive, "w", zipfile.ZIP_LZMA) as z:
        for rel, data in SAMPLE.items():
            z.writestr(zipfile.ZipInfo(rel, DATE), data, zipfile.ZIP_LZMA)
    expect_tree(c, SAMPLE)


COMPRESSIBLE = {
    "text/lines.txt": b"".join(b"line %d of a text that repeats itself\n" % (i % 97) for i in range(20000)),
    "text/short.txt": b"short",
    "bin/noise.bin": bytes((i * 2654435761 >> 7) & 0xFF for i in range(70000)),
    "zero.bin": bytes(200000),
}

WITH_FOLDERS = dict(SAMPLE, **{"emptydir": None, "docs/emptysub": None})
# Info-ZIP on Linux stores UTF-8 names from a Unix host without bit 11.
UNIX_NAMES = {"na\u00efve/\u00fcber.txt": b"umlaut", "plain.txt": b"plain"}
SPLIT = {"big.bin": bytes((i * 2654435761 >> 13) & 0xFF for i in range(300000)),
         "small/one.txt": b"one\n" * 50, "small/two.txt": b"two"}

ZIP_STORED = ["zip", "-q", "-0", "-r", "-X"]

# The tools' own archives of a source tree, one row per case. The command runs
# in the source folder; it writes {zip} (renamed to the case's archive) or,
# with `archive`, that file of the case folder, or with `stdout` its standard
# output. `folder_times` names folders whose modification times are checked:
# they get theirs after the files in them are written.
TOOL_CASES = [
    # name, files, command, options
    ("infozip_folders", WITH_FOLDERS, ZIP_STORED + ["{zip}", "."],
     {"folder_times": ["emptydir", "docs/emptysub", "docs", "docs/deep/inner"]}),
    ("infozip_unix_names", UNIX_NAMES, ZIP_STORED + ["{zip}", "."], {}),
    ("infozip_zip64", SAMPLE, ZIP_STORED + ["-fz", "{zip}", "."], {}),
    ("infozip_split", SPLIT, ZIP_STORED + ["-s", "64k", "{archive}", "."], {"archive": "vol/set.zip"}),
    ("infozip_stream", SAMPLE, ZIP_STORED + ["-", "."], {"stdout": True}),  # sizes behind the data
    ("infozip_deflate", COMPRESSIBLE, ["zip", "-q", "-9", "-r", "-X", "{zip}", "."], {}),
    ("sevenzip_stored", SAMPLE, ["7z", "a", "-tzip", "-mx0", "{zip}", "."], {}),
    ("sevenzip_deflate64", COMPRESSIBLE, ["7z", "a", "-tzip", "-mm=Deflate64", "-mx9", "{zip}", "."], {}),
    # LZMA (method 14): 7z ends the stream with its marker and says so in bit 1
    # unless told eos=off; small members it stores.
    ("sevenzip_lzma", COMPRESSIBLE, ["7z", "a", "-tzip", "-m0=LZMA", "-mx9", "{zip}", "."], {}),
    ("sevenzip_lzma_no_marker", COMPRESSIBLE, ["7z", "a", "-tzip", "-m0=LZMA:eos=off:lc=1:lp=2:pb=0",
                                               "{zip}", "."], {}),
    ("bsdtar_stored", SAMPLE, ["bsdtar", "-c", "-f", "{zip}", "--format", "zip", "--options",
                               "zip:compression=store", "readme.txt", "docs", "empty.txt"], {}),
    ("bsdtar_deflate", COMPRESSIBLE, ["bsdtar", "-c", "-f", "{zip}", "--format", "zip", "text", "bin",
                                      "zero.bin"], {}),
]


def tool_case(files, command, archive=None, stdout=False, folder_times=()):
    def make(c):
        src = tree(os.path.join(c.dir, "src"), files)
        target = os.path.join(c.dir, archive) if archive else c.archive
        os.makedirs(os.path.dirname(target), exist_ok=True)
        args = [a.replace("{zip}", c.archive + ".zip").replace("{archive}", target) for a in command]
        if stdout:
            with open(target, "wb") as out:
                subprocess.run(args, cwd=src, stdout=out, check=True)
        else:
            run(args, src)
        if "{zip}" in command:
            os.rename(c.archive + ".zip", c.archive)
        if archive:
            c.meta["archive"] = archive
        expect_tree(c, files)
        for folder in folder_times:
            c.meta["mtimes"][folder] = local_unix(DATE)
    return make


for _name, _files, _command, _options in TOOL_CASES:
    case(_name, needs=_command[0])(tool_case(_files, _command, **_options))


@case("module_archive_offsets")
def module_offsets_from_archive_start(c):
    """An archive simply appended to a module: offsets count from the archive."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        for rel, data in SAMPLE.items():
            z.writestr(zipfile.ZipInfo(rel, DATE), data)
    write(c.archive, fake_module() + buf.getvalue())
    expect_tree(c, SAMPLE)


@case("module_deflate")
def module_deflate(c):
    """Deflate members appended to a module: offsets count from the archive."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for rel, data in COMPRESSIBLE.items():
            z.writestr(zipfile.ZipInfo(rel, DATE), data, zipfile.ZIP_DEFLATED)
    write(c.archive, fake_module(300000) + buf.getvalue())
    expect_tree(c, COMPRESSIBLE)


@case("module_file_offsets", needs="zip")
def module_offsets_from_module_start(c):
    """zip -A adjusts the offsets to count from the start of the file."""
    src = tree(os.path.join(c.dir, "src"), SAMPLE)
    plain = os.path.join(c.dir, "plain.zip")
    run(ZIP_STORED + [plain, "."], src)
    with open(plain, "rb") as f:
        write(c.archive, fake_module(70001) + f.read())
    run(["zip", "-q", "-A", c.archive], c.dir)
    expect_tree(c, SAMPLE)


@case("module_signed")
def module_with_signature(c):
    """A signed module: the certificate table follows the archive."""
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


def same_crc(data, crc):
    """`data` with its last 4 bytes replaced so that its CRC-32 is `crc` (the
    CRC is affine in those bits: solve for them over GF(2))."""
    head = data[:-4]
    base = zlib.crc32(head + bytes(4))
    columns = []
    for bit in range(32):
        x = (1 << bit).to_bytes(4, "little")
        columns.append(zlib.crc32(head + x) ^ base)
    # Gaussian elimination: find the bits whose columns add up to base ^ crc.
    rows = [(columns[i], 1 << i) for i in range(32)]
    basis = {}
    for value, combo in rows:
        for pivot in sorted(basis, reverse=True):
            if value >> pivot & 1:
                value ^= basis[pivot][0]
                combo ^= basis[pivot][1]
        if value:
            basis[value.bit_length() - 1] = (value, combo)
    want, combo = base ^ crc, 0
    for pivot in sorted(basis, reverse=True):
        if want >> pivot & 1:
            want ^= basis[pivot][0]
            combo ^= basis[pivot][1]
    assert want == 0
    out = head + combo.to_bytes(4, "little")
    assert zlib.crc32(out) == crc
    return out


# A signed module whose certificate table (which the signature does not cover)
# hides a copy of the end record that claims a split archive and leads to the
# signed central directory, with volumes put beside the file whose app.exe has
# the same size and CRC but other bytes. Only the signed part may name the
# archive and its volumes: the genuine members come out.
@case("module_signed_hidden_volumes")
def module_signed_hidden_volumes(c):
    genuine = {"app.exe": b"genuine program, version 1.0", "readme.txt": b"signed text"}
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        for rel, data in genuine.items():
            z.writestr(zipfile.ZipInfo(rel, DATE), data)
    archive = buf.getvalue()
    image = 70000
    certificates = image + len(archive)
    swapped = same_crc(b"swapped program, version 6.6", zlib.crc32(genuine["app.exe"]))
    write(os.path.join(c.dir, "setup.z01"), archive.replace(genuine["app.exe"], swapped))
    write(os.path.join(c.dir, "setup.zip"), archive.replace(genuine["app.exe"], swapped))
    entries, cd_size, cd_offset = struct.unpack_from("<HII", archive, len(archive) - 22 + 10)
    table = b"\x30\x82" + bytes(200)
    hidden_at = certificates + len(table)
    # Offsets that count from the file's start, and a directory size that
    # makes the adjustment 0: the signed directory is found at its offset.
    hidden = struct.pack("<IHHHHIIH", 0x06054B50, 1, 0, entries, entries, hidden_at - (image + cd_offset),
                         image + cd_offset, 0)
    write(os.path.join(c.dir, "setup.exe"), fake_module(image, certificates) + archive + table + hidden)
    c.meta["archive"] = "setup.exe"
    expect_tree(c, genuine)


@case("module_inside_signature", exit_code=3)
def module_archive_inside_signature(c):
    """A certificate table that claims to start before the central directory."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        z.writestr(zipfile.ZipInfo("a.txt", DATE), b"A")
    write(c.archive, fake_module(70000, 70010) + buf.getvalue())


@case("raw_name_encodings")
def raw_name_encodings(c):
    entries = [
        # MS-DOS host, no flag: OEM (code page 437) text.
        {"name": "\u00dcbung.txt".encode("cp437"), "data": b"oem", "host": 0},
        # Unix host, UTF-8 bytes without bit 11: taken as UTF-8.
        {"name": "unix_\u00e9t\u00e9.txt".encode("utf-8"), "data": b"unix", "host": 3},
        # The same UTF-8 bytes from an MS-DOS host are OEM text (box-drawing
        # characters, which the ANSI code page lacks: Windows' best fit, which
        # the native tables copy, gives "+" and the not sign).
        {"name": "dos_\u00e9.txt".encode("utf-8"), "data": b"dos", "host": 0},
        {"name": b"caf\x82.txt", "data": b"cafe", "host": 0},
        # UTF-8 flag with a sequence above U+10FFFF: only that character is dropped.
        {"name": b"big_\xf4\x90\x80\x80cp.txt", "data": b"big", "flags": 0x800},
    ]
    write(c.archive, raw_zip(entries))
    c.expect("\u00dcbung.txt", b"oem")
    c.expect("unix_\u00e9t\u00e9.txt", b"unix")
    c.expect("dos_+\u00ac.txt", b"dos")
    c.expect("caf\u00e9.txt", b"cafe")
    c.expect("big_cp.txt", b"big")


@case("raw_hostile_names")
def raw_hostile_names(c):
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


@case("raw_folders_and_sizes")
def raw_folders_and_sizes(c):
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


@case("raw_overlap", exit_code=3)
def raw_overlap(c):
    data = bytes(2000)
    entries = [{"name": b"one.bin", "data": data}, {"name": b"two.bin", "data": data, "offset": 0}]
    write(c.archive, raw_zip(entries))
    c.expect("one.bin", data)


def deflated_member(name, data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(data) + packer.flush()
    return {"name": name, "data": packed, "method": 8, "size": len(data), "crc": zlib.crc32(data)}


# A member that many central headers name would write its data once for each;
# extraction stops at the second header, after one member's worth of data.
BOMB = bytes(2 << 20)


# The headers' disk numbers alternate 0 and 1, which in an archive of one
# volume mean nothing.
@case("raw_overlap_disk_numbers", exit_code=3)
def raw_overlap_disk_numbers(c):
    central = [(0, {"name": b"copy%02d.bin" % k, "disk": k % 2}) for k in range(15)]
    write(c.archive, raw_zip([deflated_member(b"big.bin", BOMB)], central=central))
    c.expect("copy00.bin", BOMB)


# A tiny member placed before the shared one comes between its copies, so that
# each copy follows the member before it in the directory.
@case("raw_overlap_in_order", exit_code=3)
def raw_overlap_in_order(c):
    tiny = [{"name": b"t%02d.txt" % k, "data": b"t%d" % k} for k in range(1, 15)]
    central = [(14, {"name": b"copy00.bin"})]
    for k in range(1, 15):
        central += [(k - 1, {}), (14, {"name": b"copy%02d.bin" % k})]
    write(c.archive, raw_zip(tiny + [deflated_member(b"big.bin", BOMB)], central=central))
    c.expect("copy00.bin", BOMB)
    c.expect("t01.txt", b"t1")


# A split archive of two volumes, set.z01 and set.zip, whose directory also
# names disks 2^31-1 and 2^32-1 (through the ZIP64 field): no such volume
# exists in the set, so those entries are corrupt and the others extract.
@case("raw_huge_disk_numbers", exit_code=3)
def raw_huge_disk_numbers(c):
    os.makedirs(os.path.join(c.dir, "vol"))
    first = {"name": b"first.txt", "data": b"on disk 0"}
    last = {"name": b"last.txt", "data": b"on disk 1"}
    volume0 = raw_zip([first])[:30 + 9 + 9]   # its local record only
    volume1 = raw_zip([last])[:30 + 8 + 9]
    headers = [(first, 0, b""), (dict(first, name=b"huge1.txt"), 0xFFFF, struct.pack("<HHI", 1, 4, 2**31 - 1)),
               (dict(first, name=b"huge2.txt"), 0xFFFF, struct.pack("<HHI", 1, 4, 2**32 - 1)), (last, 1, b"")]
    cd = bytearray()
    for e, disk, extra in headers:
        cd += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, dos(DATE) & 0xFFFF, dos(DATE) >> 16,
                          zlib.crc32(e["data"]), len(e["data"]), len(e["data"]), len(e["name"]), len(extra),
                          0, disk, 0, 0, 0)
        cd += e["name"] + extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 1, 1, len(headers), len(headers), len(cd), len(volume1), 0)
    write(os.path.join(c.dir, "vol", "set.z01"), volume0)
    write(os.path.join(c.dir, "vol", "set.zip"), volume1 + cd + end)
    c.meta["archive"] = "vol/set.zip"
    c.expect("first.txt", b"on disk 0")
    c.expect("last.txt", b"on disk 1")


# A split archive of three volumes whose middle one is missing. Loading the
# member's block from set.z01 runs into set.z02, which cannot be opened, so
# no volume is open when the member (which claims 150,000,000 bytes) is
# extracted; the rest of its data then comes from set.zip and fails its check.
@case("raw_split_missing_middle_volume", exit_code=3)
def raw_split_missing_middle_volume(c):
    os.makedirs(os.path.join(c.dir, "vol"))
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, 0, 200000, 150000000, 7, 0) + b"big.bin"
    write(os.path.join(c.dir, "vol", "set.z01"), local + b"some of the data")
    cd = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, dos(DATE) & 0xFFFF, dos(DATE) >> 16,
                     0, 200000, 150000000, 7, 0, 0, 0, 0, 0, 0) + b"big.bin"
    end = struct.pack("<IHHHHIIH", 0x06054B50, 2, 2, 1, 1, len(cd), 0, 0)
    write(os.path.join(c.dir, "vol", "set.zip"), cd + end)
    c.meta["archive"] = "vol/set.zip"


@case("raw_bad_crc", exit_code=3)
def raw_bad_crc(c):
    entries = [{"name": b"good.txt", "data": b"good"}, {"name": b"bad.txt", "data": b"bad", "crc": 1},
               # A broken read-only member is deleted too (its attribute must not protect it).
               {"name": b"bad_ro.txt", "data": b"bad", "crc": 1, "host": 0, "attrs": 0x21}]
    write(c.archive, raw_zip(entries))
    c.expect("good.txt", b"good")


def lzma_member(data, dictionary=None, eos=True):
    """A method-14 member's data: the ZIP LZMA header, the properties (lc 3,
    lp 0, pb 2) and Python's raw LZMA1 stream, which ends with its marker; the
    dictionary size the header claims may be replaced."""
    import lzma
    stream = lzma.compress(data, format=lzma.FORMAT_RAW,
                           filters=[{"id": lzma.FILTER_LZMA1, "preset": 6, "dict_size": 1 << 16}])
    claim = dictionary if dictionary is not None else 1 << 16
    return bytes([9, 20, 5, 0, 0x5D]) + struct.pack("<I", claim) + stream


# A header claiming a 4 GiB dictionary costs nothing beyond the member's size:
# the small member decodes, and noise declared nearly 4 GiB long fails at its
# first bad distance (checksum message, no file) without such an allocation.
@case("raw_lzma_hostile_dictionary", exit_code=3)
def raw_lzma_hostile_dictionary(c):
    text = b"".join(b"line %d\n" % i for i in range(150))
    noise = bytes((i * 2654435761 >> 11) & 0xFF for i in range(1024))
    entries = [{"name": b"small.txt", "data": lzma_member(text, 0xFFFFFFFF), "method": 14, "flags": 2,
                "crc": zlib.crc32(text), "size": len(text)},
               {"name": b"noise.bin", "data": lzma_member(b"")[:9] + b"\0" + noise, "method": 14, "flags": 2,
                "crc": 1, "size": 0xFFFFFFF0}]
    write(c.archive, raw_zip(entries))
    c.expect("small.txt", text)


# The unknown method is reported (a fatal code), then nothing was processed,
# which the module ends with; the engine's own result is a warning.
@case("raw_unknown_method", exit_code=1, module_exit=10)
def raw_unknown_method(c):
    write(c.archive, raw_zip([{"name": b"m12.bin", "data": b"xx", "method": 12}]))


# Four stray bytes between the central directory and the end record: every
# member is extracted, the engine's result is a warning, and the corrupt
# archive it reported is what the module ends with.
@case("raw_bad_directory_end", exit_code=1, module_exit=3)
def raw_bad_directory_end(c):
    archive = raw_zip([{"name": b"a.txt", "data": b"A"}, {"name": b"b.txt", "data": b"B"}])
    end = archive.rindex(b"PK\x05\x06")
    write(c.archive, archive[:end] + b"JUNK" + archive[end:])
    c.expect("a.txt", b"A")
    c.expect("b.txt", b"B")


def available(name):
    needs = CASES[name][1]
    return needs is None or have(needs)


def make(out, name):
    maker, _, exit_code, module_exit = CASES[name]
    c = Case(out, name, exit_code, module_exit)
    maker(c)
    c.done()


def main(args):
    if args == ["--list"]:
        print("\n".join(name for name in CASES if available(name)))
        return 0
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    out, names = args[0], args[1:]
    for name in names:
        if name not in CASES:
            print(f"make_archives.py: no case {name}", file=sys.stderr)
            return 2
    for name in names or [n for n in CASES if available(n)]:
        make(out, name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
