"""Runs the module under Wine for the end-to-end tests: the one module the
tests share their helpers through (they never import each other).

The tests run inside tools/with-wine.sh, which provides the prefix, the display
and a persistent wineserver. Each test makes an installer (module + archive),
starts it through qrx-driver and works its windows line by line, naming
controls by the identifiers of src/resources/resource_ids.h (IDC_DESTEDIT, ...)
and the standard ones below (IDOK, BOX_TEXT, ...).
"""
import glob
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zipfile

SOURCE = os.environ.get("QRX_SOURCE", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD = os.environ.get("QRX_BUILD", os.path.join(SOURCE, "build", "windows"))
MODULE = os.path.join(BUILD, "qrxsfx.exe")
DRIVER = os.path.join(BUILD, "qrx-driver.exe")
WINE = "/usr/lib/wine/wine64"
SCRATCH = os.path.join(SOURCE, "build", "e2e")

# The main dialog's caption when the script gives no Title.
MAIN = "Quorix self-extracting archive"
# Enough entries that the extraction lasts a few seconds under Wine.
MANY_FILES = {f"many/file{i:04}.txt": (b"%06d " % i) * 50 for i in range(2500)}


# ---- Control identifiers ----------------------------------------------------

def _resource_ids(path):
    """Every `#define NAME NUMBER` of the resource header, by name."""
    with open(path, encoding="utf-8") as f:
        return {name: int(value) for name, value in re.findall(r"^#define\s+(\w+)\s+(\d+)\s*$", f.read(), re.M)}


RESOURCE_IDS = _resource_ids(os.path.join(SOURCE, "src", "resources", "resource_ids.h"))
globals().update(RESOURCE_IDS)  # harness.IDC_DESTEDIT, harness.IDC_LICENSE_TEXT, ...

# Identifiers Windows gives: the dialog buttons, and the text of a message box.
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
BOX_TEXT = 0xFFFF
# The driver's name for the window it found, for "text" and "visible".
THIS_WINDOW = 0


def windows_path(unix_path):
    """Wine maps the Unix root to drive Z:."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def make_installer(path, archive_bytes, module=MODULE):
    """Appends an archive to a copy of the module."""
    with open(module, "rb") as f:
        image = f.read()
    with open(path, "wb") as f:
        f.write(image + archive_bytes)
    return path


def zip_bytes(files, comment=b"", compression=zipfile.ZIP_DEFLATED):
    """A ZIP archive made by Python's zipfile: files maps names to bytes."""
    path = tempfile.mktemp(suffix=".zip", dir=scratch_dir())
    with zipfile.ZipFile(path, "w", compression) as z:
        for name, data in files.items():
            z.writestr(name, data)
        z.comment = comment
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def write_tree(root, files):
    for name, data in files.items():
        path = os.path.join(root, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def set_zip_comment(archive, comment):
    """Replaces the end record's comment of an archive that has none, leaving
    everything the tool wrote untouched."""
    end = archive.rfind(b"PK\x05\x06")
    assert end >= 0 and len(archive) - end == 22, "archive already has a comment"
    return archive[:end + 20] + struct.pack("<H", len(comment)) + comment


def make_archive(tool, files, comment=b"", stored=False):
    """The bytes of a ZIP archive of `files` written by `tool`: "zipfile",
    "infozip" or "7z"."""
    if tool == "zipfile":
        method = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
        return zip_bytes(files, comment=comment, compression=method)
    work = tempfile.mkdtemp(dir=scratch_dir())
    try:
        tree = os.path.join(work, "tree")
        write_tree(tree, files)
        out = os.path.join(work, "out.zip")
        if tool == "infozip":
            command = ["zip", "-r", "-X", "-q"] + (["-0"] if stored else []) + [out, "."]
        else:
            command = ["7z", "a", "-tzip", "-bd", "-y"] + (["-mx0"] if stored else []) + [out, "."]
        subprocess.run(command, cwd=tree, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out, "rb") as f:
            data = f.read()
        return set_zip_comment(data, comment) if comment else data
    finally:
        shutil.rmtree(work, ignore_errors=True)


def installer(name, archive):
    """A fresh scratch folder `name` holding setup.exe (the module + `archive`): (folder, exe)."""
    work = scratch_dir(name)
    return work, make_installer(os.path.join(work, "setup.exe"), archive)


def tree_of(root):
    """Every file below `root` by its archive-style name, with its bytes."""
    found = {}
    for folder, _, names in os.walk(root):
        for n in names:
            path = os.path.join(folder, n)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
    return found


def wait_until(predicate, seconds=20):
    """Polls `predicate` until it is true (True) or `seconds` have passed (False)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return False


def scratch_dir(name=None):
    os.makedirs(SCRATCH, exist_ok=True)
    if name is None:
        return SCRATCH
    path = os.path.join(SCRATCH, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def screenshot(path):
    """Captures the whole X display (import keeps owned message boxes, xwd does not)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-window", "root", path], check=True, timeout=30)


class DriverError(Exception):
    pass


class Driver:
    """One qrx-driver process controlling one run of the module."""

    def __init__(self, timeout=60, command=None):
        """`command` runs the driver some other way (another user, another prefix); default wine64."""
        self.timeout = timeout
        # On a busy machine a Wine process now and then ends while it starts, before it has read
        # anything; that is Wine's start, not the module's, so such a driver is started again.
        for attempt in range(3):
            self.proc = subprocess.Popen(command or [WINE, DRIVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL, text=True, encoding="utf-8", bufsize=1)
            try:
                self.ask("pid")  # no window chosen yet: answers "ok 0" once the driver reads its input
                return
            except (DriverError, OSError):
                if attempt == 2:
                    raise
                self.close()

    def ask(self, *fields):
        line = "\t".join(str(f) for f in fields)
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline()
        if not answer:
            raise DriverError("driver ended during: " + line)
        answer = answer.rstrip("\n")
        if not answer.startswith("ok"):
            raise DriverError(f"{line!r}: {answer}")
        return _unescape(answer[3:])

    def start(self, exe, *args):
        command = " ".join(_quote(a) for a in [windows_path(exe), *args])
        # Under load Wine now and then fails CreateProcess with ERROR_INTERNAL_ERROR (1359)
        # while it sets the new process up, before any of the program runs; that start is
        # tried again. Any other failure, or the same one three times, stands.
        for attempt in range(3):
            try:
                return int(self.ask("start", command))
            except DriverError as error:
                if attempt == 2 or not str(error).endswith("err start 1359"):
                    raise

    def find(self, caption="*", cls="#32770", ms=20000):
        return self.ask("find", cls, caption, ms)

    def try_find(self, caption="*", cls="#32770", ms=3000):
        try:
            return self.find(caption, cls, ms)
        except DriverError:
            return None

    def text(self, control):
        return self.ask("text", control)

    def click(self, control):
        self.ask("click", control)

    def wait(self, ms=None):
        return int(self.ask("wait", ms if ms is not None else self.timeout * 1000))

    def use_temp(self, folder):
        """The module started from here on takes `folder` (a Unix path) as its temporary folder,
        so its QrxSFX folders never meet those of the tests running beside it."""
        for name in ("TMP", "TEMP"):
            self.ask("setenv", name, windows_path(folder))

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def window_layout(driver):
    """The driver's current window as the window tree has it: its rectangle and the work area of its
    monitor (screen coordinates), its client size, and its controls, each with its identifier, class,
    visibility and rectangle in client coordinates; rectangles are (left, top, right, bottom)."""
    fields = driver.ask("layout").split("\t")
    rect = lambda text: tuple(int(v) for v in text.split())
    controls = []
    for entry in fields[3:]:
        ident, cls, visible, box = entry.split(":", 3)
        controls.append({"id": int(ident), "class": cls, "visible": visible == "1", "rect": rect(box)})
    client = rect(fields[2])
    return {"window": rect(fields[0]), "work_area": rect(fields[1]), "client": (client[2], client[3]),
            "controls": controls}


def run_module(exe, *args, timeout=60, temp=None):
    """Runs the module without touching its windows; returns its full 32-bit exit code.
    `temp`: a Unix folder to be its temporary folder (see Driver.use_temp)."""
    with Driver(timeout) as d:
        if temp is not None:
            d.use_temp(temp)
        d.start(exe, *args)
        try:
            return d.wait(timeout * 1000)
        except DriverError:
            d.ask("kill")
            raise


def loaded_dlls(trace):
    """The DLLs the first process of Wine's load trace loaded, in load order, lower case.
    A DLL is listed after the DLLs it imports."""
    loads = re.findall(r'^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\S+ Loaded L"([^"]+)"', trace, re.M)
    if not loads:
        return []
    process = loads[0][0]
    return [path.lower().replace("\\\\", "\\") for pid, path in loads
            if pid == process and path.lower().endswith(".dll")]


def run_with_load_trace(exe, *args, cwd=None, timeout=60):
    """Runs exe under Wine's load trace; returns its exit code and loaded_dlls of the trace."""
    env = dict(os.environ, WINEDEBUG="+pid,+loaddll")
    proc = subprocess.run([WINE, exe, *args], env=env, capture_output=True, text=True, errors="replace",
                          timeout=timeout, stdin=subprocess.DEVNULL, cwd=cwd)
    return proc.returncode, loaded_dlls(proc.stderr)


def _quote(arg):
    if arg and not any(c in arg for c in ' \t"'):
        return arg
    return '"' + arg.replace('"', '\\"') + '"'


def _unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            out.append({"n": "\n", "r": "\r", "\\": "\\"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


# ---- Setup programs and shortcuts -------------------------------------------

RECORDER = os.path.join(BUILD, "qrx-recorder.exe")
SW_HIDE, SW_SHOWNORMAL, SW_MAXIMIZE, SW_MINIMIZE = 0, 1, 3, 6


def recorder_bytes():
    """qrx-recorder.exe: a setup program that records how it was started (tests/recorder)."""
    with open(RECORDER, "rb") as f:
        return f.read()


class Records:
    """The file the recorder appends to: QRX_RECORD is set for every process started from here on."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "records.jsonl")
        if os.path.exists(self.path):
            os.remove(self.path)
        os.environ["QRX_RECORD"] = windows_path(self.path)

    def all(self, event=None):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8") as f:
            records = [json.loads(line) for line in f if line.strip()]
        return [r for r in records if event is None or r["event"] == event]

    def wait_for(self, count, event="end", seconds=20):
        """The records of `event` once there are `count` of them; fails after `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = self.all(event)
            if len(found) >= count:
                return found
            time.sleep(0.05)
        raise AssertionError(f"{count} {event} record(s) expected, found {len(self.all(event))}")


def wine_prefix():
    return os.environ.get("WINEPREFIX", os.path.join(SOURCE, "build", "wine", "prefix"))


def unix_path(windows):
    """The Unix path of a Windows path on drive Z: (the Unix root) or C: (the prefix's drive_c)."""
    drive, rest = windows[:2].upper(), windows[2:].replace("\\", "/")
    roots = {"Z:": "", "C:": os.path.join(wine_prefix(), "drive_c")}
    if drive not in roots:
        raise ValueError("no Unix path for " + windows)
    return roots[drive] + rest


def user_folder(kind):
    """The Unix path of the prefix user's desktop, programs or startup folder."""
    users = [u for u in glob.glob(os.path.join(wine_prefix(), "drive_c", "users", "*")) if not u.endswith("Public")]
    programs = os.path.join(users[0], "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")
    return {"desktop": os.path.join(users[0], "Desktop"), "programs": programs,
            "startup": os.path.join(programs, "StartUp")}[kind]


def read_link(driver, unix_path):
    """A shell link's fields, read through IShellLinkW by the driver."""
    fields = driver.ask("link", windows_path(unix_path)).split("\t")
    names = ("target", "arguments", "working_folder", "description", "icon", "icon_index")
    link = dict(zip(names, fields))
    link["icon_index"] = int(link["icon_index"])
    return link


# ---- Language blocks ----------------------------------------------------------

LANGUAGES = os.path.join(SOURCE, "examples", "languages")
# Put together here so that no file of the tests holds the marker itself.
MARKER = b"*" * 3 + b"messages" + b"**"
STOP_SIGNATURE = b"Qrx" + b"!\x1a\x07"
WS_EX_LAYOUTRTL = 0x00400000


def language_block(text):
    """A language block in its UTF-16 form, written from the documented format
    on its own (not by the module's code): the marker line unless the text
    begins with one, the text as UTF-16LE, and the zero unit that ends it."""
    marker = MARKER.decode("ascii")
    if not text.startswith(marker):
        text = marker + "\r\n" + text
    return text.encode("utf-16-le") + b"\0\0"


def example_language(name):
    """The text of examples/languages/NAME (UTF-8)."""
    with open(os.path.join(LANGUAGES, name), encoding="utf-8-sig") as f:
        return f.read()


def make_localised_installer(path, archive_bytes, language_text, module=MODULE):
    """Module image, language block, archive: the block lies where the module's search finds it first."""
    with open(module, "rb") as f:
        image = f.read()
    with open(path, "wb") as f:
        f.write(image + language_block(language_text) + archive_bytes)
    return path
