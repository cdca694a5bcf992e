#!/usr/bin/env bash
# with-wine.sh COMMAND...
# Runs COMMAND with the project's Wine set up: a private prefix under build/wine
# (made once, with a virtual desktop), Xvfb when no display is set, and one
# persistent wineserver for the whole command. Stops exactly what it started.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
mkdir -p "$QRX_WINE_HOME" "$(dirname "$WINEPREFIX")"

xvfb_pid=""
cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u); mkfifo "$fifo"
  # QRX_XVFB_DEPTH and QRX_SCREEN pick another colour depth (16 for the
  # low-colour paths) and screen size (a new prefix's desktop takes it too).
  Xvfb -displayfd 3 -screen 0 "${QRX_SCREEN:-1024x768}x${QRX_XVFB_DEPTH:-24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display <"$fifo"; rm -f "$fifo"
  if [ -z "${display:-}" ]; then echo "with-wine: Xvfb did not start" >&2; exit 1; fi
  export DISPLAY=":$display"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "with-wine: creating the Wine prefix in $WINEPREFIX"
  "$WINE" wineboot -i </dev/null >/dev/null 2>&1
  "$WINESERVER" -w
  # A virtual desktop gives windows captions and makes cross-process clicks fast.
  "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${QRX_SCREEN:-1024x768}" /f </dev/null >/dev/null 2>&1
  "$WINESERVER" -w
  # The prefix links the user folders to the Unix home; make them real folders inside it.
  for link in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos}; do
    if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
  done
fi

# Wine draws the caption buttons with Marlett, which a new prefix does not pick
# up from Wine's own fonts; without it screenshots show letters there.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ ! -f "$fonts/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
fi

# One server for the whole run; its streams go nowhere so it holds no caller's pipe.
( exec </dev/null >/dev/null 2>&1; "$WINESERVER" -p )
# Start Wine's service processes now, with no inherited streams: started by a
# test instead, they would hold the test runner's output pipe open for ever.
( exec </dev/null >/dev/null 2>&1; "$WINE" cmd.exe /c exit )
"$@"
