#!/usr/bin/env python3
"""Writes the encrypted archives the crypto tests extract into the folder given
as the only argument. p7zip and Info-ZIP zip make the archives; the variants
change single header fields or bytes of p7zip's output (one-member archives
without data descriptors, so every size is in the headers)."""
import hashlib
import hmac
import os
import struct
import subprocess
import sys
import zlib

PASSWORD = "secret"
NON_ASCII_PASSWORD = "\u00e4pfel\u20ac"  # äpfel€: both characters exist in code page 1252


def plain_bytes():
    # 20000 bytes, so a stored member spans several 8 KiB input blocks.
    state, out = 12345, bytearray()
    while len(out) < 20000:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(state >> 16 & 0xFF)
    return bytes(out)


# The wrong passwords the tests type or give in advance. Every encrypted archive
# made here refuses each of them at its first check (see made_refusing).
WRONG_PASSWORDS = ("wrong", "Secret")


def encrypted_members(path):
    """(local header fields, encryption header) of every encrypted member, found
    through the central directory; also of an archive behind a program, whose
    offsets count from the archive's start."""
    data = open(path, "rb").read()
    eocd = data.rindex(b"PK\x05\x06")
    count, cd_size, cd_offset = struct.unpack_from("<HII", data, eocd + 10)
    base = eocd - cd_size - cd_offset  # the bytes in front of the archive
    at = base + cd_offset
    for _ in range(count):
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
        local = base + struct.unpack_from("<I", data, at + 42)[0]
        at += 46 + name_len + extra_len + comment_len
        flags, method, time, _, crc = struct.unpack_from("<HHHHI", data, local + 6)
        if not flags & 1:
            continue
        local_name_len, local_extra_len = struct.unpack_from("<HH", data, local + 26)
        extra = data[local + 30 + local_name_len:][:local_extra_len]
        start = local + 30 + local_name_len + local_extra_len
        yield {"flags": flags, "method": method, "time": time, "crc": crc, "extra": extra, "data": data[start:]}


def traditional_check_passes(member, password):
    """Whether `password` passes the traditional cipher's one-byte check of
    `member` (the 12-byte header, keys per the APPNOTE)."""
    keys = [0x12345678, 0x23456789, 0x34567890]

    def update(byte):
        keys[0] = zlib.crc32(bytes([byte]), keys[0] ^ 0xFFFFFFFF) ^ 0xFFFFFFFF
        keys[1] = ((keys[1] + (keys[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        keys[2] = zlib.crc32(bytes([keys[1] >> 24]), keys[2] ^ 0xFFFFFFFF) ^ 0xFFFFFFFF

    for byte in password:
        update(byte)
    plain = 0
    for byte in member["data"][:12]:
        temp = (keys[2] | 2) & 0xFFFF
        plain = byte ^ ((temp * (temp ^ 1)) >> 8 & 0xFF)
        update(plain)
    return plain == ((member["time"] >> 8) if member["flags"] & 8 else (member["crc"] >> 24))


def aes_check_passes(member, password):
    """Whether `password` gives the two-byte password verification value of the
    WinZip AES `member` (PBKDF2-HMAC-SHA1 over its salt)."""
    extra, strength = member["extra"], None
    while len(extra) >= 4:
        tag, size = struct.unpack_from("<HH", extra, 0)
        if tag == 0x9901:
            strength = extra[8]
        extra = extra[4 + size:]
    salt_len, key_len = {1: (8, 16), 2: (12, 24), 3: (16, 32)}[strength]
    salt, verifier = member["data"][:salt_len], member["data"][salt_len:salt_len + 2]
    return hashlib.pbkdf2_hmac("sha1", password, salt, 1000, 2 * key_len + 2)[-2:] == verifier


def member_check_passes(member, password):
    check = aes_check_passes if member["method"] == 99 else traditional_check_passes
    return check(member, password)


def made_refusing(path, make, password, refused=()):
    """Makes the archive at `path` with `make` until none of the wrong passwords
    (WRONG_PASSWORDS and the byte strings in `refused`) passes the first check
    of any of its encrypted members; `password` (bytes) must pass every one.

    The tools write a random salt or encryption header, so a wrong password
    passes the traditional one-byte check once in 256 archives (the AES
    verification value once in 65536): such an archive would fail at the CRC
    instead of refusing the password, and is made again."""
    wrong = [p.encode() for p in WRONG_PASSWORDS] + list(refused)
    while True:
        if os.path.exists(path):
            os.remove(path)
        make()
        members = list(encrypted_members(path))
        assert members and all(member_check_passes(m, password) for m in members), path + ": checks misread"
        if not any(member_check_passes(m, w) for m in members for w in wrong):
            return


def run(args, folder):
    subprocess.run(args, cwd=folder, check=True, stdout=subprocess.DEVNULL)


class OneMember:
    """The parts of a one-member archive, reassembled with fresh offsets."""

    def __init__(self, data):
        fixed = struct.unpack_from("<IHHHHHIIIHH", data, 0)
        name_len, extra_len, self.packed_size = fixed[9], fixed[10], fixed[7]
        self.local = bytearray(data[:30 + name_len + extra_len])
        start = len(self.local)
        self.packed = bytearray(data[start:start + self.packed_size])
        cd_start = start + self.packed_size
        eocd = data.rindex(b"PK\x05\x06")
        self.central = bytearray(data[cd_start:eocd])
        self.eocd = bytearray(data[eocd:])

    def set_packed_size(self, size):
        struct.pack_into("<I", self.local, 18, size)
        struct.pack_into("<I", self.central, 20, size)

    def set_crc(self, crc):
        struct.pack_into("<I", self.local, 14, crc)
        struct.pack_into("<I", self.central, 16, crc)

    def set_aes_vendor_version(self, version):
        for record in (self.local, self.central):
            at = record.index(b"\x01\x99\x07\x00")  # tag 0x9901, size 7
            struct.pack_into("<H", record, at + 4, version)

    def bytes(self):
        struct.pack_into("<I", self.eocd, 16, len(self.local) + len(self.packed))
        return bytes(self.local + self.packed + self.central + self.eocd)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    plain = plain_bytes()
    with open(os.path.join(folder, "plain.bin"), "wb") as f:
        f.write(plain)
    with open(os.path.join(folder, "tiny.txt"), "wb") as f:
        f.write(b"abcd")
    with open(os.path.join(folder, "second.txt"), "wb") as f:
        f.write(b"the second member\n")
    with open(os.path.join(folder, "text.txt"), "wb") as f:
        f.write(b"".join(b"line %d of a text that deflates well\n" % i for i in range(2000)))

    def make(args, password=PASSWORD.encode(), refused=()):
        """Runs the tool; its arguments name the archive (the one ending in .zip)."""
        name = next(a for a in args if a.endswith(b".zip" if isinstance(a, bytes) else ".zip"))
        path = os.path.join(folder, os.fsdecode(name))
        made_refusing(path, lambda: run(args, folder), password, refused)

    for bits in (128, 192, 256):
        make(["7z", "a", "-tzip", "-p" + PASSWORD, "-mem=AES%d" % bits, "-mx0",
              "aes%d.zip" % bits, "plain.bin"])
    make(["7z", "a", "-tzip", "-p" + PASSWORD, "-mem=AES256", "-mx0", "aes256_two.zip",
          "plain.bin", "second.txt"])
    make(["7z", "a", "-tzip", "-p" + PASSWORD, "-mem=ZipCrypto", "-mx0", "zipcrypto_7z.zip",
          "plain.bin"])
    make(["7z", "a", "-tzip", "-p" + PASSWORD, "-mem=AES256", "-mx5", "aes256_deflated.zip",
          "text.txt"])
    make(["7z", "a", "-tzip", "-p" + PASSWORD, "-mem=AES256", "-m0=LZMA", "-mx9", "aes256_lzma.zip",
          "plain.bin", "text.txt"])
    make(["zip", "-q", "-6", "-P", PASSWORD, "zipcrypto_deflated.zip", "text.txt"])
    # Info-ZIP always writes encrypted members with a data descriptor (bit 3).
    make(["zip", "-q", "-0", "-P", PASSWORD, "zipcrypto_zip.zip", "plain.bin"])
    for encoding in ("cp1252", "utf-8"):
        name = "nonascii_%s.zip" % encoding.replace("-", "")
        # The typed password is tried in ANSI first: the UTF-8 archive must refuse
        # those bytes at the check, or it would fail only at the CRC.
        password = NON_ASCII_PASSWORD.encode(encoding)
        make([b"zip", b"-q", b"-0", b"-P", password, name.encode(), b"plain.bin"], password,
             refused=[NON_ASCII_PASSWORD.encode("cp1252")] if encoding == "utf-8" else [])

    def variant(source, target, change):
        with open(os.path.join(folder, source), "rb") as f:
            member = OneMember(f.read())
        change(member)
        with open(os.path.join(folder, target), "wb") as f:
            f.write(member.bytes())

    crc = zlib.crc32(plain)

    def ae1(member, stored_crc=crc):
        member.set_aes_vendor_version(1)
        member.set_crc(stored_crc)

    variant("aes256.zip", "ae1.zip", ae1)
    variant("aes256.zip", "ae1_bad_crc.zip", lambda m: ae1(m, crc ^ 1))

    def tamper(member):
        member.packed[16 + 2 + 5000] ^= 0x01  # a ciphertext byte of the second input block

    variant("aes256.zip", "aes_tampered.zip", tamper)

    # An AES member that ends four bytes after its header: no room for the code.
    make(["7z", "a", "-tzip", "-p" + PASSWORD, "-mem=AES128", "-mx0", "aes_tiny.zip",
          "tiny.txt"])

    def cut_code(member):
        del member.packed[-10:]
        member.set_packed_size(len(member.packed))

    variant("aes_tiny.zip", "aes_too_short.zip", cut_code)

    # An AE-2 member (no CRC) whose Deflate data ends early behind a matching
    # authentication code: counter mode lets the ciphertext be cut, and the
    # code is made anew over what is left.
    def cut_deflate(member):
        salt, body = bytes(member.packed[:16]), bytes(member.packed[18:-10])
        keys = hashlib.pbkdf2_hmac("sha1", PASSWORD.encode(), salt, 1000, 66)
        body = body[:len(body) // 2]
        code = hmac.new(keys[32:64], body, hashlib.sha1).digest()[:10]
        member.packed = member.packed[:18] + body + code
        member.set_packed_size(len(member.packed))
        member.set_aes_vendor_version(2)
        member.set_crc(0)

    variant("aes256_deflated.zip", "ae2_cut_deflate.zip", cut_deflate)

    # An AES member whose encrypted data ends where the archive's first 8 KiB
    # input block ends: its authentication code is all in the next block.
    local_record = 30 + len("block.bin") + 11  # name, AES extra field
    with open(os.path.join(folder, "block.bin"), "wb") as f:
        f.write(plain[:8192 - local_record - 18])
    make(["7z", "a", "-tzip", "-p" + PASSWORD, "-mem=AES256", "-mx0", "aes_block_end.zip",
          "block.bin"])
    with open(os.path.join(folder, "aes_block_end.zip"), "rb") as f:
        member = OneMember(f.read())
    assert len(member.local) + member.packed_size - 10 == 8192, "7z wrote another local header"


if __name__ == "__main__":
    main()
