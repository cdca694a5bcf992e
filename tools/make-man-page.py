#!/usr/bin/env python3
"""Writes the man page qrxsfx(1) from the tool's own help:
   make-man-page.py TOOL VERSION > qrxsfx.1
The overview gives NAME and SYNOPSIS, each `qrxsfx help COMMAND` one
subsection of COMMANDS, so the page never says other than the tool."""
import os
import re
import subprocess
import sys

tool, version = sys.argv[1], sys.argv[2]
date = os.environ.get("SOURCE_DATE_EPOCH")


def helptext(*args):
    return subprocess.run([tool, "help", *args], check=True, capture_output=True, text=True).stdout


def roff(text):
    """Escapes a line for roff: backslashes, and a leading dot or quote."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


overview = helptext().splitlines()
commands = []
for line in overview[overview.index("commands:") + 1:]:
    if not line.strip():
        break
    name, summary = re.split(r"\s{2,}", line.strip(), maxsplit=1)
    commands.append((name, summary))

stamp = ""
if date:
    import time
    stamp = time.strftime("%Y-%m-%d", time.gmtime(int(date)))
out = [f'.TH QRXSFX 1 "{stamp}" "qrxsfx {version}" "User Commands"',
       ".SH NAME", "qrxsfx \\- build, check, verify and list self\\-extracting installers for Windows",
       ".SH SYNOPSIS", ".B qrxsfx", ".I COMMAND", "[\\fIOPTION\\fR...] [\\fIARGUMENT\\fR...]", ".br",
       ".B qrxsfx help", "[\\fICOMMAND\\fR]", ".br", ".B qrxsfx \\-\\-version",
       ".SH DESCRIPTION",
       "qrxsfx appends a ZIP archive of a folder to the installer module and stores the installation script "
       "in the archive's comment. It runs the module's own script interpreter and extraction engine, so what it "
       "reports is what the installer does on Windows. Without \\fB\\-\\-module\\fR it uses the module installed "
       "with it (/usr/share/qrxsfx/qrxsfx.exe).",
       ".SH COMMANDS"]
for name, summary in commands:
    out += [f".SS {name}", roff(summary[0].upper() + summary[1:] + "."), ".PP", ".nf"]
    out += [roff(line) for line in helptext(name).splitlines() if not line.startswith("exit codes:")]
    out += [".fi"]
out += [".SH EXIT STATUS", "0 clean, 1 warnings, 2 errors.",
        ".SH FILES", ".TP", "/usr/share/qrxsfx/qrxsfx.exe", "the installer module",
        ".TP", "/usr/share/qrxsfx/qrxsfx-tool.exe", "the same tool for Windows",
        ".TP", "/usr/share/doc/qrxsfx/", "the manual",
        ".SH ENVIRONMENT", ".TP", "QRXSFX_MODULE", "the module to use when \\fB\\-\\-module\\fR is not given",
        ".TP", "SOURCE_DATE_EPOCH", "no time later than this is recorded, for reproducible builds"]
sys.stdout.write("\n".join(out) + "\n")
