"""What the user sees of the dialogs, checked from the window tree: every
dialog inside the work area of its monitor with its controls inside it, the
side picture inside its place and above the etched line, the license's
scroll bar, the structure of an HTML introduction shown without an HTML
engine, the state the main window shows under the closing box, and the
message for a refused rename. The same walk through the dialogs runs with the
German and the Hebrew (right-to-left) language blocks, and at 192 DPI on a
1024 x 768 screen in a Wine prefix of its own (the DPI is the prefix's)."""
import os
import subprocess
import sys
import unittest

import harness
from harness import (BOX_TEXT, IDCANCEL, IDC_DESTEDIT, IDC_DESTEDITTITLE, IDC_INFOTEXT, IDC_LICENSE_PICTURE,
                     IDC_LICENSE_TEXT, IDC_OWRCANCEL, IDC_OWRRENAME, IDC_OWRYES, IDC_PROGRESS, IDC_RENAMENEW, IDC_STARTDLG_PICTURE,
                     IDOK, installer)

WS_VSCROLL = 0x00200000
TITLE = "Layout Check"
LONG_LICENSE = "\r\n".join(f"{n}. The licensee may use the software under condition number {n}." for n in range(1, 56))
INTRO = ("<h3>Layout Check</h3><p>This installer puts a sample on your computer &amp; checks its dialogs.</p>"
         "<ul><li>First item</li><li>Second <b>item</b></li></ul><p>Press <b>Extract</b> to go on.</p>")
FILES = {"readme.txt": b"the new readme", "docs/guide.txt": b"guide " * 50}
# Asked to run the walk at another DPI, inside the prefix the outer test made for it.
LAYOUT_DPI = os.environ.get("QRX_LAYOUT_DPI")


def script(license_text=LONG_LICENSE):
    return (f"Title={TITLE}\r\nLicense=Terms\r\n{{\r\n{license_text}\r\n}}\r\nText\r\n{{\r\n{INTRO}\r\n}}\r\n"
            "TextDone=Layout done\r\n{\r\nThe sample was installed.\r\n}\r\n").encode("cp1252")


def layout_installer(name, language=None, license_text=LONG_LICENSE):
    """(folder, exe, destination): the destination already holds readme.txt, so the replace question comes."""
    archive = harness.zip_bytes(FILES, script(license_text))
    work, exe = installer("layout-" + name, archive)
    if language:
        harness.make_localised_installer(exe, archive, harness.example_language(language))
    dest = os.path.join(work, "out")
    os.makedirs(dest)
    with open(os.path.join(dest, "readme.txt"), "wb") as f:
        f.write(b"old")
    return work, exe, dest


def control(layout, ident):
    return next(c for c in layout["controls"] if c["id"] == ident)


def dialog_caption(language, dialog, english):
    """The CAPTION a language file gives `dialog`, or the English one."""
    if not language:
        return english
    section = None
    for line in harness.example_language(language).splitlines():
        if line.startswith(":DIALOG"):
            section = line.split()[1]
        elif section == dialog and line.startswith("CAPTION"):
            return line.split(None, 1)[1].strip()
    return english


class LayoutChecks:
    """Checks of the window the driver has found, for the test cases mixing them in."""

    def assert_inside_the_screen(self, d, what):
        layout = harness.window_layout(d)
        left, top, right, bottom = layout["window"]
        area = layout["work_area"]
        self.assertTrue(area[0] <= left and area[1] <= top and right <= area[2] and bottom <= area[3],
                        f"{what}: window {layout['window']} outside the work area {area}")
        width, height = layout["client"]
        for c in layout["controls"]:
            if not c["visible"]:
                continue
            l, t, r, b = c["rect"]
            self.assertTrue(0 <= l and 0 <= t and r <= width and b <= height,
                            f"{what}: control {c['id']} ({c['class']}) at {c['rect']} outside the client "
                            f"{width}x{height}")
        return layout

    def assert_picture_in_place(self, layout, picture, text, what):
        """The picture control, which takes its bitmap's size, lies beside the text box and above the
        etched line under the dialog's content."""
        l, t, r, b = control(layout, picture)["rect"]
        self.assertTrue(r > l and b > t, f"{what}: no picture")
        line = max((c for c in layout["controls"] if c["id"] == -1 and c["rect"][3] - c["rect"][1] <= 3),
                   key=lambda c: c["rect"][1])
        self.assertLessEqual(b, line["rect"][1], f"{what}: the picture {(l, t, r, b)} crosses the etched line")
        self.assertLessEqual(r, control(layout, text)["rect"][0], f"{what}: the picture runs into the text box")

    def walk_dialogs(self, what, language=None):
        """The license, the main dialog, the replace question and the rename dialog, each checked where
        it stands; the run is then cancelled."""
        work, exe, dest = layout_installer(what, language)
        replace = dialog_caption(language, "REPLACEFILEDLG", "Confirm file replace")
        rename = dialog_caption(language, "RENAMEDLG", "Rename")
        with harness.Driver() as d:
            d.start(exe)
            d.find("Terms")
            layout = self.assert_inside_the_screen(d, what + " LICENSEDLG")
            self.assert_picture_in_place(layout, IDC_LICENSE_PICTURE, IDC_LICENSE_TEXT, what + " LICENSEDLG")
            self.assertTrue(int(d.ask("style", IDC_LICENSE_TEXT)) & WS_VSCROLL, what + ": no scroll bar")
            d.click(IDOK)
            d.find(TITLE)
            layout = self.assert_inside_the_screen(d, what + " STARTDLG")
            self.assert_picture_in_place(layout, IDC_STARTDLG_PICTURE, IDC_INFOTEXT, what + " STARTDLG")
            d.ask("settext", IDC_DESTEDIT, harness.windows_path(dest))
            d.click(IDOK)
            d.find(replace, ms=30000)
            self.assert_inside_the_screen(d, what + " REPLACEFILEDLG")
            d.click(IDC_OWRRENAME)
            d.find(rename)
            self.assert_inside_the_screen(d, what + " RENAMEDLG")
            d.click(IDCANCEL)
            d.find(replace)
            d.click(IDC_OWRCANCEL)
            d.wait()


@unittest.skipIf(LAYOUT_DPI, "the run at another DPI checks the layout only")
class DialogsTest(LayoutChecks, unittest.TestCase):
    def test_dialogs_stay_on_the_screen_with_their_picture_in_place(self):
        self.walk_dialogs("english")

    def test_german_and_hebrew_dialogs_stay_in_shape(self):
        for language in ("german.txt", "hebrew.txt"):
            with self.subTest(language=language):
                self.walk_dialogs(language.split(".")[0], language)

    def test_short_license_has_no_scroll_bar(self):
        work, exe, dest = layout_installer("short-license", license_text="You agree.")
        with harness.Driver() as d:
            d.start(exe)
            d.find("Terms")
            self.assertEqual(d.text(IDC_LICENSE_TEXT).strip(), "You agree.")
            self.assertFalse(int(d.ask("style", IDC_LICENSE_TEXT)) & WS_VSCROLL)
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)

    def test_html_introduction_keeps_its_structure(self):
        work, exe, dest = layout_installer("intro")
        with harness.Driver() as d:
            d.start(exe)
            d.find("Terms")
            d.click(IDOK)
            d.find(TITLE)
            intro = d.text(IDC_INFOTEXT).replace("\r\n", "\n").replace("\r", "\n").strip()
            self.assertEqual(intro.split("\n"), [
                "Layout Check", "",
                "This installer puts a sample on your computer & checks its dialogs.", "",
                "\u2022 First item", "\u2022 Second item", "",
                "Press Extract to go on."])
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)

    def test_refused_rename_says_why_and_the_closing_box_meets_a_finished_window(self):
        work, exe, dest = layout_installer("closing")
        with harness.Driver() as d:
            d.start(exe)
            d.find("Terms")
            d.click(IDOK)
            d.find(TITLE)
            d.ask("settext", IDC_DESTEDIT, harness.windows_path(dest))
            d.click(IDOK)
            d.find("Confirm file replace", ms=30000)
            d.click(IDC_OWRRENAME)
            for refused in ("", "..\\outside.txt", "C:\\elsewhere.txt"):
                d.find("Rename")
                d.ask("settext", IDC_RENAMENEW, refused)
                d.click(IDOK)
                d.find("Warning")
                self.assertEqual(d.text(BOX_TEXT), "The new name must stay inside the destination folder")
                d.click(IDOK)
            d.find("Rename")
            self.assertEqual(d.text(IDC_RENAMENEW), "C:\\elsewhere.txt")  # asked again with what was typed
            d.click(IDCANCEL)
            d.find("Confirm file replace")  # a cancelled rename brings the question back
            d.click(IDC_OWRYES)
            d.find("Layout done", ms=30000)
            d.find(TITLE)
            self.assertEqual((d.text(IDOK), d.ask("enabled", IDOK), d.ask("enabled", IDCANCEL)), ("Close", "1", "0"))
            self.assertEqual(d.text(IDC_DESTEDITTITLE), "Extraction complete")
            self.assertEqual(d.ask("progress", IDC_PROGRESS), "100")
            d.find("Layout done")
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)
        self.assertEqual(harness.tree_of(dest), FILES)
        self.assertFalse(os.path.exists(os.path.join(work, "outside.txt")))

    def test_error_summary_meets_a_finished_window_that_can_still_be_closed(self):
        archive = bytearray(harness.make_archive("zipfile", {"bad.bin": b"\x11" * 3000, "ok.txt": b"fine"},
                                                 stored=True))
        archive[archive.find(b"\x11" * 3000) + 5] ^= 0x01
        work, exe = installer("layout-errors", bytes(archive))
        with harness.Driver() as d:
            d.start(exe, "-s2", "-d" + harness.windows_path(os.path.join(work, "out")))
            d.find("Error", ms=30000)
            d.find(harness.MAIN)
            self.assertEqual((d.text(IDOK), d.ask("enabled", IDOK), d.ask("enabled", IDCANCEL)), ("Close", "1", "1"))
            self.assertEqual(d.text(IDC_DESTEDITTITLE), "Extraction finished with errors")
            self.assertEqual(d.ask("progress", IDC_PROGRESS), "100")
            d.find("Error")
            d.click(IDOK)
            d.find(harness.MAIN)
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 3)

    def test_silent_level_1_with_errors_shows_the_log_unselected(self):
        """The dialog appears only after the run; the focus is on Close, not on the log (all of which
        the dialog manager would select, hiding the red lines)."""
        archive = bytearray(harness.make_archive("zipfile", {"bad.bin": b"\x11" * 3000}, stored=True))
        archive[archive.find(b"\x11" * 3000) + 5] ^= 0x01
        work, exe = installer("layout-s1-errors", bytes(archive))
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(os.path.join(work, "out")))
            d.find("Error", ms=30000)
            d.click(IDOK)
            d.find(harness.MAIN)
            self.assertEqual(d.ask("focus"), str(IDOK))
            self.assertIn("Checksum error in bad.bin", d.text(IDC_INFOTEXT))
            d.click(IDOK)
            self.assertEqual(d.wait(), 3)

    def test_192_dpi_on_a_1024_by_768_screen(self):
        """The same walk in a prefix of its own set to 192 DPI, on a display of its own."""
        env = dict(os.environ, QRX_WINEPREFIX=os.path.join(harness.SOURCE, "build", "wine", "prefix-layout-dpi"),
                   QRX_SCREEN="1024x768", QRX_LAYOUT_DPI="192")
        env.pop("DISPLAY", None)
        run = subprocess.run([os.path.join(harness.SOURCE, "tools", "with-wine.sh"), sys.executable, "-m", "unittest",
                              "-v", "test_dialog_layout.AtLayoutDpiTest"],
                             cwd=os.path.dirname(os.path.abspath(__file__)), env=env, capture_output=True, text=True,
                             timeout=600)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("OK", run.stderr)


@unittest.skipUnless(LAYOUT_DPI, "runs inside the prefix set to its DPI (DialogsTest starts it)")
class AtLayoutDpiTest(LayoutChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        subprocess.run([harness.WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                        "REG_DWORD", "/d", LAYOUT_DPI, "/f"], check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    def test_dialogs_stay_on_the_screen_with_their_picture_in_place(self):
        self.walk_dialogs("dpi-" + LAYOUT_DPI)


if __name__ == "__main__":
    unittest.main()
