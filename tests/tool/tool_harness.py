"""Helpers for the native tests of the qrxsfx tool: where the tool and the
engine harness are, a stand-in module, scratch folders and tree snapshots.

The tests run the tool as a distributor would, and read what it wrote with
independent readers (Python's zipfile, 7z, Info-ZIP unzip) as well as with the
module's own engine (qrx-unpack, qrxsfx verify).
"""
import os
import shutil
import struct
import subprocess
import tempfile

SOURCE = os.environ.get("QRX_SOURCE", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD = os.environ.get("QRX_NATIVE_BUILD", os.path.join(SOURCE, "build", "native"))
TOOL = os.path.join(BUILD, "qrxsfx")
UNPACK = os.path.join(BUILD, "qrx-unpack")


def fake_module(path, size=4096, certificate=(0, 0), preload_field=True):
    """The headers of a 64-bit Windows program, and the module's preload-list
    field: enough for the builder, which copies the module and patches that
    field. `certificate` is (offset, size) of a certificate table to claim."""
    image = bytearray(size)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 60, 64)                 # e_lfanew
    image[64:68] = b"PE\0\0"
    struct.pack_into("<H", image, 68, 0x8664)             # machine: x86-64
    struct.pack_into("<H", image, 64 + 24, 0x20B)         # optional header magic: PE32+
    struct.pack_into("<I", image, 64 + 24 + 108, 16)      # number of data directories
    struct.pack_into("<II", image, 64 + 24 + 112 + 32, *certificate)
    if preload_field:
        image[1024:1032] = b"xlistpos"
    with open(path, "wb") as f:
        f.write(image)
    return path


def run_tool(*args, env=None, check=None):
    """Runs qrxsfx; returns (exit code, stdout, stderr). `check` asserts the code."""
    full_env = dict(os.environ)
    full_env.pop("SOURCE_DATE_EPOCH", None)
    full_env.update(env or {})
    p = subprocess.run([TOOL, *args], capture_output=True, text=True, env=full_env, timeout=600)
    if check is not None and p.returncode != check:
        raise AssertionError(f"qrxsfx {' '.join(args)} gave {p.returncode}, not {check}\n{p.stdout}\n{p.stderr}")
    return p.returncode, p.stdout, p.stderr


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def snapshot(root, with_times=True):
    """Relative path -> ("D", mtime) for folders or ("F", bytes, mtime) for files."""
    tree = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            mtime = int(os.stat(path).st_mtime) if with_times else None
            if os.path.isdir(path):
                tree[rel] = ("D", mtime)
            else:
                with open(path, "rb") as f:
                    tree[rel] = ("F", f.read(), mtime)
    return tree


class Scratch:
    """A folder for one test, removed afterwards."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="qrxsfx-test-")

    def __call__(self, *parts):
        return os.path.join(self.path, *parts)

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)
