"""The include rule between the folders of src/, checked over every source file.

The folders form layers, bottom to top:

    0  foundation
    1  engine, localisation
    2  resources, session
    3  installer
    4  startup

Rule: a file under src/F/ may include (#include "...") a file under src/G/
only when G is F or G's layer is below F's. Nothing includes upward or
sideways, and there are no exceptions: the foundation includes nothing from
any other folder (what it needs from above, such as the texts of the error
tracker's lines, it declares as an interface that a higher layer fills); the
engine never includes the message texts; the installer never includes
start-up (start-up includes the installer's entry point; what the installer
needs from start-up it declares as an interface). Since every include goes
strictly down, no include cycle between folders can form.

A quoted include is resolved as the compiler does: beside the including file
first, then from src/. A folder of src/ that is not in the table is itself a
violation, so a new folder must be given its layer here.
"""
import os
import re
import sys

LAYERS = {
    "foundation": 0,
    "engine": 1,
    "localisation": 1,
    "resources": 2,
    "session": 2,
    "installer": 3,
    "startup": 4,
}
SOURCE_SUFFIXES = (".h", ".cpp", ".inc", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def _folder_of(src, path):
    """The top folder under src/ that holds `path`, or None outside src/."""
    rel = os.path.relpath(os.path.normpath(path), src)
    if rel.startswith(".."):
        return None
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 else None


def _resolve(src, including_file, name):
    beside = os.path.join(os.path.dirname(including_file), name)
    if os.path.exists(beside):
        return beside
    return os.path.join(src, name)


def violations(src):
    """Every broken rule under `src`, as readable lines (empty when the tree holds)."""
    found = []
    for folder in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, folder)) and folder not in LAYERS:
            found.append(f"src/{folder}/ has no layer in tests/layers/layers.py")
    for root, _, files in os.walk(src):
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, file_name)
            own = _folder_of(src, path)
            if own not in LAYERS:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for name in INCLUDE.findall(text):
                target = _folder_of(src, _resolve(src, path, name))
                if target is None or target == own:
                    continue
                rel = os.path.relpath(path, src).replace(os.sep, "/")
                if target not in LAYERS:
                    found.append(f"src/{rel} includes \"{name}\" from src/{target}/, which has no layer")
                elif LAYERS[target] >= LAYERS[own]:
                    found.append(f"src/{rel} ({own}, layer {LAYERS[own]}) includes \"{name}\" "
                                 f"from {target} (layer {LAYERS[target]})")
    return found


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "src")
    found = violations(os.path.abspath(src))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
