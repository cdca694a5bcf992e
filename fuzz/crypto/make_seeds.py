#!/usr/bin/env python3
"""Writes the crypto target's seeds beyond the small hand-made ones:
make_seeds.py CORPUS_FOLDER. p7zip encrypts with the target's password,
"secret"; members of several input blocks (over 8 KiB) reach the bulk
counter-mode and HMAC paths. The target reads the input's last byte as its
mode, so a byte behind the end record picks it: 4 asks for the portable AES,
SHA-1 and CRC-32 code, 1 gives the password in advance, 2 answers wrongly first."""
import os
import shutil
import subprocess
import sys
import tempfile

PASSWORD = "secret"


def seven_zip(files, method, level):
    work = tempfile.mkdtemp()
    try:
        for name, data in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        out = os.path.join(work, "out.zip")
        subprocess.run(["7z", "a", "-tzip", "-p" + PASSWORD, "-mem=" + method, "-mx%d" % level, out]
                       + list(files), cwd=work, check=True, stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(work)


def text(size):
    line = b"counter mode runs over several input blocks of the archive\n"
    return (line * (size // len(line) + 1))[:size]


def noise(size):
    x, out = 7, bytearray(size)
    for i in range(size):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out[i] = x >> 23
    return bytes(out)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "aes256_deflated_blocks_portable.zip": seven_zip({"t.txt": text(40000)}, "AES256", 5) + b"\x04",
        "aes128_stored_blocks_advance_portable.zip": seven_zip({"n.bin": noise(20000)}, "AES128", 0) + b"\x05",
        "aes192_stored_blocks.zip": seven_zip({"n.bin": noise(9000)}, "AES192", 0) + b"\x01",
        "zipcrypto_deflated_wrong_first_portable.zip": seven_zip({"t.txt": text(30000)}, "ZipCrypto", 5) + b"\x06",
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus"))
