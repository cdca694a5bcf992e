#!/usr/bin/env bash
# make-demo-views.sh: the views make demo shows after the demo installation,
# each through with-wine.sh in the prefix and on the display it needs:
#   - the German installer, in the project's prefix;
#   - the Hebrew (right-to-left) installer, in a prefix of its own that runs
#     with a Hebrew locale (code page 1255, for its script) and a font that
#     has Hebrew letters;
#   - the side picture at 96, 120, 144 and 192 DPI, and on a 16-bit screen at
#     96 and 144 DPI (the StretchBlt path), in a prefix of its own, since
#     those runs change the prefix's DPI and need their own display;
#   - the dialogs of an installation (long license, HTML introduction, replace
#     and rename questions, closing box) at 96, 144 and 192 DPI on a
#     1024 x 768 screen, in a prefix of its own as well.
# Screenshots go to build/demo/.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
locales=$root/build/wine/locale
status=0

"$here/with-wine.sh" /usr/bin/python3 "$here/demo_views.py" german || status=1

if [ ! -d "$locales/he_IL.UTF-8" ]; then
  mkdir -p "$locales" && localedef -i he_IL -f UTF-8 "$locales/he_IL.UTF-8" || status=1
fi
env -u DISPLAY QRX_WINEPREFIX="$root/build/wine/prefix-hebrew" LOCPATH="$locales" LANG=he_IL.UTF-8 \
  "$here/with-wine.sh" /usr/bin/python3 "$here/demo_views.py" hebrew || status=1

# A screen large enough for the dialogs at 192 DPI.
pictures=$root/build/wine/prefix-pictures
env -u DISPLAY QRX_WINEPREFIX="$pictures" QRX_XVFB_DEPTH=24 QRX_SCREEN=1600x1200 \
  "$here/with-wine.sh" /usr/bin/python3 "$here/demo_views.py" pictures screen 96 120 144 192 || status=1
env -u DISPLAY QRX_WINEPREFIX="$pictures" QRX_XVFB_DEPTH=16 QRX_SCREEN=1600x1200 \
  "$here/with-wine.sh" /usr/bin/python3 "$here/demo_views.py" pictures depth16 96 144 || status=1

# Every dialog of an installation that meets an existing file, on a screen of
# the usual size, in a prefix of its own (its DPI changes).
env -u DISPLAY QRX_WINEPREFIX="$root/build/wine/prefix-dialogs" QRX_XVFB_DEPTH=24 QRX_SCREEN=1024x768 \
  "$here/with-wine.sh" /usr/bin/python3 "$here/demo_views.py" dialogs dialogs 96 144 192 || status=1
exit $status
