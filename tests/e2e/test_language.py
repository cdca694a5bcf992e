"""Installers with a language block: the German and the Hebrew example
(right to left) replace the texts of the dialogs and of the message boxes, the
Hebrew one mirrors the layout; and the module image never holds the patterns
that the block search looks for in the module's own file."""
import os
import re
import shutil
import unittest
import zipfile

import harness
from harness import (BOX_TEXT, IDCANCEL, IDC_BROWSE, IDC_DESTEDIT, IDC_DESTEDITTITLE, IDC_INFOTEXT, IDC_OWRALL,
                     IDC_OWRASKREPLACE, IDC_OWRCANCEL, IDC_OWRFILEEXISTS, IDC_OWRFILESIZE, IDC_OWRFILETIME, IDC_OWRNO,
                     IDC_OWRNOALL, IDC_OWRQUESTION, IDC_OWRRENAME, IDC_OWRYES, IDC_PROGRESSTITLE, IDC_RENAMEFROM,
                     IDC_RENAMETO, IDOK, THIS_WINDOW)

GERMAN_MAIN = "Quorix selbstentpackendes Archiv"
HEBREW_MAIN = "ארכיון Quorix המחלץ את עצמו"
SHOTS = os.path.join(harness.SOURCE, "build", "e2e", "language")


def localised_installer(name, files, comment=b"", language=None, broken=False):
    """An installer in a fresh scratch folder; `broken` damages the stored data of every file."""
    work = harness.scratch_dir("language-" + name)
    archive = bytearray(harness.zip_bytes(files, comment, zipfile.ZIP_STORED))
    if broken:
        for data in files.values():
            at = archive.find(data)
            archive[at] ^= 0xFF
    exe = os.path.join(work, name + "-setup.exe")
    if language:
        harness.make_localised_installer(exe, bytes(archive), harness.example_language(language))
    else:
        harness.make_installer(exe, bytes(archive))
    return work, exe


def mirrored(driver, control=THIS_WINDOW):
    return int(driver.ask("exstyle", control)) & harness.WS_EX_LAYOUTRTL != 0


class ModuleImageTest(unittest.TestCase):
    def test_module_holds_neither_marker_nor_stop_signature(self):
        with open(harness.MODULE, "rb") as f:
            image = f.read()
        patterns = {"byte marker": harness.MARKER, "UTF-16 marker": harness.MARKER.decode().encode("utf-16-le"),
                    "stop signature": harness.STOP_SIGNATURE}
        for name, pattern in patterns.items():
            self.assertEqual(image.find(pattern), -1, name)


class SourceTest(unittest.TestCase):
    def test_every_message_box_adds_the_reading_flags(self):
        """A right-to-left block gives every box MB_RTLREADING | MB_RIGHT, so no box may leave them out.
        Every box goes through ShowMessageBox; only that function calls MessageBoxW.

        The foundation's default sink cannot ask the language itself: it adds
        the flags the language block gives it when it is loaded."""
        calls = []
        sources = ""
        for root, _, names in os.walk(os.path.join(harness.SOURCE, "src")):
            for name in names:
                if name.endswith(".cpp"):
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        text = f.read()
                    if name == "message_box_win32.cpp":
                        continue
                    sources += text
                    self.assertIsNone(re.search(r"\bMessageBoxW\s*\(", text), name)
                    for match in re.finditer(r"\bShowMessageBox\s*\(", text):
                        end = text.find(";", match.end())
                        calls.append((name, text[match.start():end]))
        self.assertTrue(calls)
        for name, call in calls:
            flags = "box_flags" if name == "message_sink_win32.cpp" else "MessageBoxReadingFlags()"
            self.assertIn(flags, call, name)
        self.assertIn("SetDefaultSinkBoxFlags(MessageBoxReadingFlags())", sources)


class GermanTest(unittest.TestCase):
    def test_license_and_main_dialog_speak_german(self):
        script = "License=Lizenzbedingungen\r\n{\r\nSie stimmen zu.\r\n}\r\n".encode("cp1252")
        work, exe = localised_installer("german", {"a.txt": b"A" * 100}, script, "german.txt")
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe)
            d.find("Lizenzbedingungen")
            self.assertEqual((d.text(IDOK), d.text(IDCANCEL)), ("Annehmen", "Ablehnen"))
            self.assertFalse(mirrored(d))
            harness.screenshot(os.path.join(SHOTS, "german-licensedlg.png"))
            d.click(IDOK)
            d.find(GERMAN_MAIN)
            # Without a Setup command OK and the progress label get the extraction texts.
            self.assertEqual([d.text(i) for i in (IDC_DESTEDITTITLE, IDC_BROWSE, IDC_PROGRESSTITLE, IDOK, IDCANCEL)],
                             ["&Zielordner", "&Durchsuchen...", "Fortschritt des Entpackens", "Entpacken",
                              "Abbrechen"])
            intro = d.text(IDC_INFOTEXT)
            self.assertIn("Klicken Sie auf Entpacken, um das Entpacken zu starten.", intro)
            self.assertIn("vor dem Entpacken automatisch erstellt.", intro)
            harness.screenshot(os.path.join(SHOTS, "german-startdlg.png"))
            d.ask("settext", IDC_DESTEDIT, harness.windows_path(dest))
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)
        with open(os.path.join(dest, "a.txt"), "rb") as f:
            self.assertEqual(f.read(), b"A" * 100)

    def test_error_lines_and_summary_box_speak_german(self):
        work, exe = localised_installer("german-crc", {"a.txt": b"hello world " * 20}, language="german.txt", broken=True)
        with harness.Driver() as d:
            d.start(exe)
            d.find(GERMAN_MAIN)
            d.ask("settext", IDC_DESTEDIT, harness.windows_path(os.path.join(work, "out")))
            d.click(IDOK)
            d.find("Fehler")
            self.assertEqual(d.text(BOX_TEXT).replace("\r", ""),
                             "Einige Installationsdateien sind beschädigt.\n"
                             "Bitte laden Sie eine neue Kopie herunter und wiederholen Sie die Installation.")
            harness.screenshot(os.path.join(SHOTS, "german-error.png"))
            d.click(IDOK)
            d.find(GERMAN_MAIN)
            self.assertIn("Prüfsummenfehler in a.txt", d.text(IDC_INFOTEXT))
            self.assertEqual(d.text(IDOK), "Schließen")
            d.click(IDOK)
            self.assertEqual(d.wait(), 3)

    def test_replace_and_rename_prompts_speak_german(self):
        work, exe = localised_installer("german-prompt", {"a.txt": b"new"}, language="german.txt")
        dest = os.path.join(work, "out")
        os.makedirs(dest)
        with open(os.path.join(dest, "a.txt"), "wb") as f:
            f.write(b"old!")
        with harness.Driver() as d:
            d.start(exe, "-s2", "-d" + harness.windows_path(dest))
            d.find("Ersetzen der Datei bestätigen")
            labels = (IDC_OWRFILEEXISTS, IDC_OWRASKREPLACE, IDC_OWRQUESTION, IDC_OWRYES, IDC_OWRALL, IDC_OWRRENAME,
                      IDC_OWRNO, IDC_OWRNOALL, IDC_OWRCANCEL)
            self.assertEqual([d.text(i) for i in labels],
                             ["Die folgende Datei ist bereits vorhanden", "Möchten Sie die vorhandene Datei",
                              "durch diese ersetzen?", "&Ja", "Ja, &alle", "&Umbenennen", "&Nein", "N&ein, keine",
                              "Abb&rechen"])
            self.assertEqual(d.text(IDC_OWRFILESIZE), "4 Byte")
            self.assertTrue(d.text(IDC_OWRFILETIME).startswith("geändert am "))
            harness.screenshot(os.path.join(SHOTS, "german-replacefiledlg.png"))
            d.click(IDC_OWRRENAME)
            d.find("Umbenennen", ms=10000)
            self.assertEqual((d.text(IDC_RENAMEFROM), d.text(IDC_RENAMETO), d.text(IDOK), d.text(IDCANCEL)),
                             ("Datei umbenennen", "in", "OK", "Abbrechen"))
            d.click(IDCANCEL)  # back to the same question
            d.find("Ersetzen der Datei bestätigen")
            d.click(IDC_OWRYES)
            self.assertEqual(d.wait(), 0)
        with open(os.path.join(dest, "a.txt"), "rb") as f:
            self.assertEqual(f.read(), b"new")


class ByteFormTest(unittest.TestCase):
    def test_block_in_the_system_code_page_replaces_the_texts(self):
        """The marker as bytes: the text is read in the ANSI code page (1252 here)."""
        text = ("IDS_EXTRACTBUTTON Entpacken\r\n:DIALOG STARTDLG\r\nCAPTION Grüße aus dem Archiv\r\n"
                "IDCANCEL \"Abbrechen\"\r\n")
        block = harness.MARKER + b"\r\n" + text.encode("cp1252") + b"\0"
        work = harness.scratch_dir("language-bytes")
        with open(harness.MODULE, "rb") as f:
            image = f.read()
        exe = os.path.join(work, "bytes-setup.exe")
        with open(exe, "wb") as f:
            f.write(image + block + harness.zip_bytes({"a.txt": b"A"}))
        with harness.Driver() as d:
            d.start(exe)
            d.find("Grüße aus dem Archiv")
            self.assertEqual((d.text(IDOK), d.text(IDCANCEL)), ("Entpacken", "Abbrechen"))
            self.assertFalse(mirrored(d))
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)


class RightToLeftTest(unittest.TestCase):
    def test_hebrew_installer_is_mirrored_with_every_text_replaced(self):
        script = b"License=Terms\r\n{\r\nOK.\r\n}\r\n"
        work, exe = localised_installer("hebrew", {"a.txt": b"A"}, script, "hebrew.txt")
        with harness.Driver() as d:
            d.start(exe)
            d.find("Terms")
            self.assertTrue(mirrored(d))
            self.assertEqual((d.text(IDOK), d.text(IDCANCEL)), ("אני מסכים", "אני לא מסכים"))
            harness.screenshot(os.path.join(SHOTS, "hebrew-licensedlg.png"))
            d.click(IDOK)
            d.find(HEBREW_MAIN)
            self.assertTrue(mirrored(d))
            self.assertEqual([d.text(i) for i in (IDC_DESTEDITTITLE, IDC_BROWSE, IDC_PROGRESSTITLE, IDOK, IDCANCEL)],
                             ["תיקיית &יעד", "&עיון...", "התקדמות החילוץ", "חילוץ", "ביטול"])
            self.assertIn("לחצו על חילוץ כדי להתחיל בחילוץ.", d.text(IDC_INFOTEXT))
            harness.screenshot(os.path.join(SHOTS, "hebrew-startdlg.png"))
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)

    def test_message_boxes_read_right_to_left(self):
        work, exe = localised_installer("hebrew-crc", {"a.txt": b"hello world " * 20}, language="hebrew.txt", broken=True)
        with harness.Driver() as d:
            d.start(exe)
            d.find(HEBREW_MAIN)
            d.ask("settext", IDC_DESTEDIT, harness.windows_path(os.path.join(work, "out")))
            d.click(IDOK)
            d.find("שגיאה")
            # Wine draws boxes left to right whatever their flags; the flags
            # themselves are checked in the source below and in the Windows tests.
            self.assertTrue(d.text(BOX_TEXT).startswith("חלק מקובצי ההתקנה פגומים."))
            harness.screenshot(os.path.join(SHOTS, "hebrew-error.png"))
            d.click(IDOK)
            d.find(HEBREW_MAIN)
            d.click(IDOK)
            self.assertEqual(d.wait(), 3)

    def test_dialog_resource_named_rtl_mirrors_a_module_without_block(self):
        """A module that carries a dialog resource "RTL" is laid out right to left, with its English texts."""
        work = harness.scratch_dir("language-rtl-resource")
        module = os.path.join(work, "module-rtl.exe")
        shutil.copyfile(harness.MODULE, module)
        with harness.Driver() as d:
            d.ask("adddialog", harness.windows_path(module), "RTL")
        exe = harness.make_installer(os.path.join(work, "rtl-setup.exe"), harness.zip_bytes({"a.txt": b"A"}), module)
        with harness.Driver() as d:
            d.start(exe)
            d.find(harness.MAIN)
            self.assertTrue(mirrored(d))
            self.assertEqual((d.text(IDOK), d.text(IDCANCEL)), ("Extract", "Cancel"))
            harness.screenshot(os.path.join(SHOTS, "rtl-resource-startdlg.png"))
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)


if __name__ == "__main__":
    unittest.main()
