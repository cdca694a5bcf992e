"""Existing files met during an installation: REPLACEFILEDLG and RENAMEDLG
answered through the test driver, the script's Overwrite presets, the Update
modes, an existing folder in a file's place, and for each case the files on
disk, the exit code and whether the closing message (TextDone) appears.
Archives come from Python's zipfile, Info-ZIP zip and p7zip."""
import os
import re
import time
import unittest

import harness
from harness import (BOX_TEXT, IDCANCEL, IDC_DESTEDIT, IDC_OWRALL, IDC_OWRCANCEL, IDC_OWRFILEICON, IDC_OWRFILENAME,
                     IDC_OWRFILESIZE, IDC_OWRFILETIME, IDC_OWRNEWICON, IDC_OWRNEWSIZE, IDC_OWRNEWTIME, IDC_OWRNO,
                     IDC_OWRNOALL, IDC_OWRRENAME, IDC_OWRYES, IDC_RENAMENEW, IDC_RENAMEOLD, IDOK, MAIN, installer,
                     make_archive, tree_of, write_tree)

REPLACE = "Confirm file replace"
RENAME = "Rename"
DONE = "Installed"
DONE_SCRIPT = b"TextDone=" + DONE.encode() + b"\r\n{\r\nAll files are in place.\r\n}\r\n"
MODIFIED = re.compile(r"^modified on \d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d\d [AP]M$")
VK_ESCAPE = 27


def prepare(name, files, existing, script=b"", tool="zipfile"):
    """An installer of `files` whose script ends with the TextDone message, and
    a destination that already holds `existing`."""
    work, exe = installer(name, make_archive(tool, files, script + DONE_SCRIPT, stored=True))
    dest = os.path.join(work, "out")
    os.makedirs(dest)
    write_tree(dest, existing)
    return work, exe, dest


def start(d, exe, dest, level="-s2"):
    """-s2 shows the dialog and installs at once; the prompts still come."""
    d.start(exe, level, "-d" + harness.windows_path(dest))


def answer(d, button, expect_name=None):
    """Waits for REPLACEFILEDLG, checks the file it asks about and presses `button`."""
    d.find(REPLACE)
    if expect_name is not None:
        assert d.text(IDC_OWRFILENAME) == expect_name, d.text(IDC_OWRFILENAME)
    d.click(button)
    d.ask("gone", 10000)


def rename_to(d, new_name, confirm=True):
    d.find(RENAME, ms=10000)
    d.ask("settext", IDC_RENAMENEW, new_name)
    d.click(IDOK if confirm else IDCANCEL)
    d.ask("gone", 10000)


def finish(d):
    """Answers the closing message if it comes; returns whether it came and the exit code."""
    box = d.try_find(DONE, ms=15000)
    if box is not None:
        assert d.text(BOX_TEXT).strip() == "All files are in place.", d.text(BOX_TEXT)
        d.click(IDOK)
    return box is not None, d.wait()


def prompts_left(d):
    return any(entry.endswith(":" + REPLACE) for entry in d.ask("windows").split("\t") if entry)


class ReplaceDialogTest(unittest.TestCase):
    def test_dialog_shows_both_files_and_is_photographed(self):
        old = b"o" * 1234567
        work, exe, dest = prepare("owr-dialog", {"sub/app.dat": b"n" * 2048, "more.txt": b"more"}, {"sub/app.dat": old})
        stamp = time.mktime((2020, 5, 17, 14, 30, 0, 0, 0, -1))
        os.utime(os.path.join(dest, "sub", "app.dat"), (stamp, stamp))
        with harness.Driver() as d:
            d.start(exe)
            d.find(MAIN)
            d.ask("settext", IDC_DESTEDIT, harness.windows_path(dest))
            d.click(IDOK)
            d.find(REPLACE)
            self.assertEqual(d.text(IDC_OWRFILENAME), "sub\\app.dat")
            self.assertEqual(d.text(IDC_OWRFILESIZE), "1,234,567 bytes")
            self.assertRegex(d.text(IDC_OWRFILETIME), MODIFIED)
            self.assertRegex(d.text(IDC_OWRFILETIME), r" 5/17/2020 ")
            self.assertEqual(d.text(IDC_OWRNEWSIZE), "2,048 bytes")
            self.assertRegex(d.text(IDC_OWRNEWTIME), MODIFIED)
            self.assertEqual(d.ask("icon", IDC_OWRFILEICON), "1")
            self.assertEqual(d.ask("icon", IDC_OWRNEWICON), "1")
            self.assertEqual(d.ask("focus"), str(IDC_OWRYES))
            buttons = (IDC_OWRYES, IDC_OWRALL, IDC_OWRRENAME, IDC_OWRNO, IDC_OWRNOALL, IDC_OWRCANCEL)
            self.assertEqual([d.text(i) for i in buttons],
                             ["&Yes", "Yes to &All", "&Rename", "&No", "No to A&ll", "&Cancel"])
            time.sleep(0.5)  # let every control paint
            harness.screenshot(os.path.join(harness.SCRATCH, "screenshots", "replacefiledlg.png"))
            d.click(IDC_OWRYES)
            done, code = finish(d)
        self.assertTrue(done)
        self.assertEqual(code, 0)
        self.assertEqual(tree_of(dest), {"sub/app.dat": b"n" * 2048, "more.txt": b"more"})

    def test_prompt_comes_also_when_the_main_dialog_stays_hidden(self):
        work, exe, dest = prepare("owr-s1", {"a.txt": b"new"}, {"a.txt": b"old"})
        with harness.Driver() as d:
            start(d, exe, dest, "-s1")
            answer(d, IDC_OWRYES, "a.txt")
            done, code = finish(d)
        self.assertEqual((done, code), (True, 0))
        self.assertEqual(tree_of(dest), {"a.txt": b"new"})


class AnswerTest(unittest.TestCase):
    FILES = {"a.txt": b"new a", "b.txt": b"new b", "c.txt": b"only new"}
    OLD = {"a.txt": b"old a", "b.txt": b"old b"}

    def run_answers(self, name, tool, buttons, prompts, expect_tree, expect_done):
        """Answers `prompts` questions, each with the button `buttons` names for
        its file (the tools differ in the order they store the files)."""
        work, exe, dest = prepare(name, self.FILES, self.OLD, tool=tool)
        asked = []
        with harness.Driver() as d:
            start(d, exe, dest)
            for _ in range(prompts):
                d.find(REPLACE)
                asked.append(d.text(IDC_OWRFILENAME))
                d.click(buttons[asked[-1]])
                d.ask("gone", 10000)
            done, code = finish(d)
            self.assertFalse(prompts_left(d))
        self.assertEqual(len(set(asked)), prompts)
        self.assertEqual(done, expect_done)
        self.assertEqual(code, 0)
        self.assertEqual(tree_of(dest), expect_tree)

    def test_yes_replaces_and_keeps_the_closing_message(self):
        self.run_answers("owr-yes", "zipfile", {"a.txt": IDC_OWRYES, "b.txt": IDC_OWRYES}, 2,
                         {"a.txt": b"new a", "b.txt": b"new b", "c.txt": b"only new"}, True)

    def test_no_keeps_the_file_and_suppresses_the_closing_message(self):
        self.run_answers("owr-no", "infozip", {"a.txt": IDC_OWRNO, "b.txt": IDC_OWRYES}, 2,
                         {"a.txt": b"old a", "b.txt": b"new b", "c.txt": b"only new"}, False)

    def test_yes_to_all_holds_for_the_rest_of_the_run(self):
        self.run_answers("owr-yesall", "7z", {"a.txt": IDC_OWRALL, "b.txt": IDC_OWRALL}, 1,
                         {"a.txt": b"new a", "b.txt": b"new b", "c.txt": b"only new"}, True)

    def test_no_to_all_holds_for_the_rest_of_the_run(self):
        self.run_answers("owr-noall", "infozip", {"a.txt": IDC_OWRNOALL, "b.txt": IDC_OWRNOALL}, 1,
                         {"a.txt": b"old a", "b.txt": b"old b", "c.txt": b"only new"}, False)

    def test_cancel_ends_the_run_as_cancelled(self):
        # Nothing created yet: a cancel (255), not "no files". No error line, so no summary box.
        for how in ("button", "escape", "close box"):
            with self.subTest(how=how):
                work, exe, dest = prepare("owr-cancel", self.FILES, self.OLD)
                with harness.Driver() as d:
                    start(d, exe, dest)
                    d.find(REPLACE)
                    if how == "button":
                        d.click(IDC_OWRCANCEL)
                    elif how == "escape":
                        d.ask("key", IDC_OWRYES, VK_ESCAPE)
                    else:
                        d.ask("close")
                    d.ask("gone", 10000)
                    done, code = finish(d)
                self.assertEqual((done, code), (False, 255))
                self.assertEqual(tree_of(dest), self.OLD)

    def test_cancel_after_a_replaced_file_is_a_cancel_that_takes_back_the_new_files(self):
        # Yes at the first existing file, Cancel at the second: the run is
        # cancelled (not "installed without error"); the files it created go
        # again, the file it replaced keeps its new content (not restored).
        files = {"first.txt": b"1", "a.txt": b"new a", "sub/b.txt": b"new b", "last.txt": b"never"}
        work, exe, dest = prepare("owr-cancel-later", files, {"a.txt": b"old a", "sub/b.txt": b"old b"})
        with harness.Driver() as d:
            start(d, exe, dest)
            answer(d, IDC_OWRYES, "a.txt")
            answer(d, IDC_OWRCANCEL, "sub\\b.txt")
            done, code = finish(d)
        self.assertEqual((done, code), (False, 255))
        self.assertEqual(tree_of(dest), {"a.txt": b"new a", "sub/b.txt": b"old b"})


class SetupAfterAnswerTest(unittest.TestCase):
    """The setup program runs after the installation unless the user stopped it
    with Cancel in the prompt. SetupCode makes the module wait for the program,
    so its records are complete when the module ends, and makes the exit code
    1000 + the program's code when it ran."""

    def run_with_answer(self, name, button):
        files = {"setup.exe": harness.recorder_bytes(), "a.txt": b"new a", "b.txt": b"new b"}  # in this order
        work, exe, dest = prepare(name, files, {"a.txt": b"old a"}, b"Setup=setup.exe\r\nSetupCode\r\n")
        records = harness.Records(work)
        with harness.Driver() as d:
            start(d, exe, dest)
            answer(d, button, "a.txt")
            done, code = finish(d)
        return code, records.all("start"), tree_of(dest)

    def test_cancel_keeps_the_setup_program_from_running(self):
        code, started, tree = self.run_with_answer("owr-setup-cancel", IDC_OWRCANCEL)
        self.assertEqual(started, [])
        # A cancel (SetupCode adds nothing when no setup program ran), and the
        # setup.exe this run had extracted is taken back.
        self.assertEqual(code, 255)
        self.assertEqual(tree, {"a.txt": b"old a"})

    def test_setup_program_runs_after_no_and_yes(self):
        for button, a in ((IDC_OWRNO, b"old a"), (IDC_OWRYES, b"new a")):
            with self.subTest(button=button):
                code, started, tree = self.run_with_answer("owr-setup-answered", button)
                self.assertEqual(len(started), 1)
                self.assertEqual(code, 1000)
                self.assertEqual((tree["a.txt"], tree["b.txt"]), (a, b"new b"))


class RenameTest(unittest.TestCase):
    def test_rename_to_a_fresh_name(self):
        work, exe, dest = prepare("owr-rename", {"sub/a.txt": b"new a"}, {"sub/a.txt": b"old a"})
        with harness.Driver() as d:
            start(d, exe, dest)
            answer(d, IDC_OWRRENAME, "sub\\a.txt")
            d.find(RENAME)
            self.assertEqual(d.text(IDC_RENAMEOLD), "sub\\a.txt")
            self.assertEqual(d.text(IDC_RENAMENEW), "sub\\a.txt")
            rename_to(d, "a-new.txt")  # a plain name stays in the file's folder
            done, code = finish(d)
        self.assertEqual((done, code), (False, 0))
        self.assertEqual(tree_of(dest), {"sub/a.txt": b"old a", "sub/a-new.txt": b"new a"})

    def test_rename_cancelled_asks_the_same_question_again(self):
        work, exe, dest = prepare("owr-rename-cancel", {"a.txt": b"new a"}, {"a.txt": b"old a"}, tool="7z")
        with harness.Driver() as d:
            start(d, exe, dest)
            answer(d, IDC_OWRRENAME, "a.txt")
            rename_to(d, "ignored.txt", confirm=False)
            answer(d, IDC_OWRNO, "a.txt")
            done, code = finish(d)
        self.assertEqual((done, code), (False, 10))  # the only member was kept out: no files
        self.assertEqual(tree_of(dest), {"a.txt": b"old a"})

    def test_rename_to_an_existing_name_asks_again_for_that_name(self):
        old = {"a.txt": b"old a", "sub/taken.txt": b"taken"}
        work, exe, dest = prepare("owr-rename-taken", {"a.txt": b"new a"}, old)
        with harness.Driver() as d:
            start(d, exe, dest)
            answer(d, IDC_OWRRENAME, "a.txt")
            rename_to(d, "sub/taken.txt")  # written with "/", shown with "\"
            answer(d, IDC_OWRRENAME, "sub\\taken.txt")
            rename_to(d, "fresh.txt")
            done, code = finish(d)
        self.assertEqual((done, code), (False, 0))
        self.assertEqual(tree_of(dest), dict(old, **{"sub/fresh.txt": b"new a"}))

    def test_names_outside_the_destination_are_not_a_rename(self):
        work, exe, dest = prepare("owr-rename-outside", {"sub/a.txt": b"new a"}, {"sub/a.txt": b"old a"})
        before = sorted(os.listdir(work))
        refused = ["", "..", "..\\..\\escaped.txt", "C:\\escaped.txt", "\\escaped.txt",
                   harness.windows_path(os.path.join(work, "escaped.txt")), "nul"]
        with harness.Driver() as d:
            start(d, exe, dest)
            answer(d, IDC_OWRRENAME, "sub\\a.txt")
            for name in refused:
                rename_to(d, name)
                d.find("Warning")  # each refused name is explained, and the name is asked for again
                self.assertEqual(d.text(BOX_TEXT), "The new name must stay inside the destination folder")
                d.click(IDOK)
                d.ask("gone", 10000)
            d.find(RENAME)
            self.assertEqual(d.text(IDC_RENAMENEW), refused[-1])  # with what was typed
            rename_to(d, "", confirm=False)
            answer(d, IDC_OWRNO, "sub\\a.txt")  # the cancelled rename brought the same question back
            done, code = finish(d)
        self.assertEqual((done, code), (False, 10))
        self.assertEqual(tree_of(dest), {"sub/a.txt": b"old a"})
        self.assertEqual(sorted(os.listdir(work)), before)
        self.assertFalse(os.path.exists(os.path.join(harness.SCRATCH, "escaped.txt")))


class PresetAndModeTest(unittest.TestCase):
    def run_without_prompt(self, name, files, existing, script, tool="zipfile"):
        work, exe, dest = prepare(name, files, existing, script, tool)
        with harness.Driver() as d:
            start(d, exe, dest)
            done, code = finish(d)
            self.assertIsNone(d.try_find(REPLACE, ms=0))
        return done, code, tree_of(dest)

    def test_overwrite_presets_show_no_dialog_and_keep_the_closing_message(self):
        files = {"a.txt": b"new a", "c.txt": b"only new"}
        for script, expected in ((b"Overwrite=1\r\n", b"new a"), (b"Overwrite\r\n", b"new a"),
                                 (b"Overwrite=2\r\n", b"old a")):
            with self.subTest(script=script):
                done, code, tree = self.run_without_prompt("owr-preset", files, {"a.txt": b"old a"}, script, "infozip")
                self.assertEqual((done, code), (True, 0))
                self.assertEqual(tree, {"a.txt": expected, "c.txt": b"only new"})

    def set_times(self, dest):
        for name, year in (("stale.txt", 2001), ("current.txt", 2035)):
            stamp = time.mktime((year, 1, 1, 12, 0, 0, 0, 0, -1))
            os.utime(os.path.join(dest, name), (stamp, stamp))

    def run_update(self, name, mode, tool):
        files = {"stale.txt": b"new stale", "current.txt": b"new current", "fresh.txt": b"new fresh"}
        existing = {"stale.txt": b"old stale", "current.txt": b"old current"}
        work, exe, dest = prepare(name, files, existing, b"Update=" + mode + b"\r\n", tool)
        self.set_times(dest)
        with harness.Driver() as d:
            start(d, exe, dest)
            answer(d, IDC_OWRYES, "stale.txt")  # only the file older than its member is asked about
            done, code = finish(d)
            self.assertFalse(prompts_left(d))
        return done, code, tree_of(dest)

    def test_update_asks_only_for_files_older_than_their_member(self):
        done, code, tree = self.run_update("owr-update-u", b"U", "7z")
        self.assertEqual((done, code), (True, 0))
        self.assertEqual(tree, {"stale.txt": b"new stale", "current.txt": b"old current", "fresh.txt": b"new fresh"})

    def test_freshen_asks_only_for_older_files_and_creates_nothing_new(self):
        done, code, tree = self.run_update("owr-update-f", b"F", "zipfile")
        self.assertEqual((done, code), (True, 0))
        self.assertEqual(tree, {"stale.txt": b"new stale", "current.txt": b"old current"})


class ExistingFolderTest(unittest.TestCase):
    def test_folder_in_a_files_place_shows_no_size_for_the_folder(self):
        files = {"empty": b"", "sized": b"xyz"}
        work, exe, dest = prepare("owr-folder", files, {})
        os.makedirs(os.path.join(dest, "empty"))
        os.makedirs(os.path.join(dest, "sized"))
        with harness.Driver() as d:
            start(d, exe, dest)
            d.find(REPLACE)
            self.assertEqual(d.text(IDC_OWRFILENAME), "empty")
            self.assertEqual(d.text(IDC_OWRFILESIZE), "")  # a folder has no size
            self.assertRegex(d.text(IDC_OWRFILETIME), MODIFIED)
            self.assertEqual(d.text(IDC_OWRNEWSIZE), "")  # and an empty member beside it none either
            self.assertRegex(d.text(IDC_OWRNEWTIME), MODIFIED)
            d.click(IDC_OWRNO)
            d.ask("gone", 10000)
            d.find(REPLACE)
            self.assertEqual(d.text(IDC_OWRFILENAME), "sized")
            self.assertEqual(d.text(IDC_OWRFILESIZE), "")
            self.assertEqual(d.text(IDC_OWRNEWSIZE), "3 bytes")
            d.click(IDC_OWRNO)
            d.ask("gone", 10000)
            done, code = finish(d)
        self.assertEqual((done, code), (False, 10))  # both members kept out: no files
        self.assertTrue(os.path.isdir(os.path.join(dest, "empty")))
        self.assertTrue(os.path.isdir(os.path.join(dest, "sized")))


if __name__ == "__main__":
    unittest.main()
