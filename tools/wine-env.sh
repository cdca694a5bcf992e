# Sourced: the environment every Wine run of the project uses. Everything lives
# under build/wine, so no run ever touches the user's own prefix or home folder.
QRX_ROOT=${QRX_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${QRX_WINEPREFIX:-$QRX_ROOT/build/wine/prefix}
export QRX_WINE_HOME=${QRX_WINE_HOME:-$QRX_ROOT/build/wine/home}
export HOME=$QRX_WINE_HOME
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINEARCH=win64
export WINE=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver
