"""Hostile input through the real module under Wine: a signed installer whose
certificate table (which the signature does not cover) names other volumes,
and a bare module whose appended archive holds a language block in a
member's data."""
import os
import struct
import sys
import unittest
import zipfile

import harness

sys.path.insert(0, os.path.join(harness.SOURCE, "tests", "engine"))
from make_archives import same_crc  # noqa: E402
from test_unattended import log_lines  # noqa: E402

GENUINE = b"genuine program, version 1.0"


def certificate_entry(image):
    """File offset of the certificate table's entry in a PE32+ image's data directories."""
    pe = struct.unpack_from("<I", image, 60)[0]
    return pe + 24 + 112 + 4 * 8


class SignedPayloadTest(unittest.TestCase):
    def test_volumes_named_inside_the_certificate_table_are_never_read(self):
        work = harness.scratch_dir("hostile-signed-volumes")
        archive = harness.zip_bytes({"app.exe": GENUINE, "readme.txt": b"signed"}, compression=zipfile.ZIP_STORED)
        with open(harness.MODULE, "rb") as f:
            image = bytearray(f.read())
        certificates = len(image) + len(archive)
        table = b"\x30\x82" + bytes(510)
        # A copy of the end record claiming to be the last of two volumes, with
        # offsets that lead to the signed central directory.
        entries, _, cd_offset = struct.unpack_from("<HII", archive, len(archive) - 22 + 10)
        hidden_at = certificates + len(table)
        hidden = struct.pack("<IHHHHIIH", 0x06054B50, 1, 0, entries, entries,
                             hidden_at - (len(image) + cd_offset), len(image) + cd_offset, 0)
        struct.pack_into("<II", image, certificate_entry(image), certificates, len(table) + len(hidden))
        exe = os.path.join(work, "setup.exe")
        with open(exe, "wb") as f:
            f.write(bytes(image) + archive + table + hidden)
        swapped = same_crc(b"swapped program, version 6.6", zipfile.crc32(GENUINE))
        for volume in ("setup.z01", "setup.zip"):
            with open(os.path.join(work, volume), "wb") as f:
                f.write(archive.replace(GENUINE, swapped))
        dest = os.path.join(work, "out")
        code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest))
        self.assertEqual(code, 0)
        self.assertEqual(harness.tree_of(dest), {"app.exe": GENUINE, "readme.txt": b"signed"})


class ArchiveDataIsNoLanguageBlockTest(unittest.TestCase):
    def test_a_member_holding_a_block_changes_no_text(self):
        block = "IDS_EXTRFILESTO HIJACKED-BY-ARCHIVE-DATA\r\n"
        forms = {"utf16": harness.language_block(block),
                 "bytes": (harness.MARKER.decode() + "\r\n" + block).encode("ascii") + b"\0"}
        for form, data in forms.items():
            with self.subTest(form):
                work = harness.scratch_dir("hostile-language-" + form)
                archive = harness.zip_bytes({"notes.bin": data, "a.txt": b"A"}, compression=zipfile.ZIP_STORED)
                exe = harness.make_installer(os.path.join(work, "setup.exe"), archive)
                log = os.path.join(work, "run.log")
                dest = os.path.join(work, "out")
                code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest),
                                          "-sl" + harness.windows_path(log))
                self.assertEqual(code, 0)
                lines = log_lines(log)
                self.assertTrue(lines[0].startswith("Extracting files to "), lines[0])
                self.assertNotIn("HIJACKED", "\n".join(lines))
                self.assertEqual(harness.tree_of(dest)["notes.bin"], data)

    def test_a_block_between_module_and_archive_still_counts(self):
        work = harness.scratch_dir("hostile-language-placed")
        archive = harness.zip_bytes({"a.txt": b"A"}, compression=zipfile.ZIP_STORED)
        exe = harness.make_localised_installer(os.path.join(work, "setup.exe"), archive,
                                               "IDS_EXTRFILESTO Entpacke nach %s\r\n")
        log = os.path.join(work, "run.log")
        code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(os.path.join(work, "out")),
                                  "-sl" + harness.windows_path(log))
        self.assertEqual(code, 0)
        self.assertTrue(log_lines(log)[0].startswith("Entpacke nach "))


if __name__ == "__main__":
    unittest.main()
