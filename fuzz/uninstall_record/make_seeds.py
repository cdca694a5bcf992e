#!/usr/bin/env python3
"""Seeds for the uninstall-record target: sealed records as the module writes
them (a per-user and a per-machine one with files, folders and shortcuts) and
a few that the reader must refuse."""
import os
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def sealed(body: str) -> bytes:
    data = body.encode("utf-8")
    return data + b"end %08x\n" % (zlib.crc32(data) & 0xFFFFFFFF)


SEEDS = {
    "user": sealed("QRXSFX-UNINSTALL 1\napp Quorix.Demo\nscope user\nroot\n"
                   "file 1234 133000000000000000 app.exe\nfile 10 1 docs\\Lies mich \u00e4.txt\n"
                   "folder docs\nshortcut 900 7 C:\\Users\\u\\Desktop\\Demo.lnk\n"),
    "machine": sealed("QRXSFX-UNINSTALL 1\napp A\nscope machine\nfile 0 0 a\\b\\c\nfolder a\nfolder a\\b\n"
                      "shortcut 1 1 C:\\ProgramData\\Start Menu\\Programs\\Demo\\App.lnk\n"),
    "outside": sealed("QRXSFX-UNINSTALL 1\napp A\nscope user\nfile 1 1 ..\\..\\Windows\\win.ini\n"),
    "badcrc": b"QRXSFX-UNINSTALL 1\napp A\nscope user\nend 00000000\n",
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
