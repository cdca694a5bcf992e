#!/bin/bash
# Fetches and unpacks a Debian source package of the machine's own suite:
#   tools/fetch-source-package.sh PACKAGE DEST
# leaves the unpacked tree in DEST/PACKAGE (DEST under build/, never
# committed). apt works in a private state folder beside it, with deb-src
# lines made from the machine's own sources, so the system's lists and
# settings stay as they are. Does nothing when DEST/PACKAGE is there already.
set -euo pipefail
package=$1
dest=$(mkdir -p "$2" && cd "$2" && pwd)
[ -d "$dest/$package" ] && exit 0

state=$dest/apt-state
mkdir -p "$state/etc/preferences.d" "$state/lists/partial" "$state/cache/archives/partial" "$dest/work.$$"
trap 'rm -rf "$dest/work.$$"' EXIT

# deb-src entries for every "deb" entry of the machine, in either format.
sources=$state/etc/sources.list
: > "$sources"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?/deb-src \1/p' "$f" >> "$sources"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk 'BEGIN { RS = ""; FS = "\n" }
       { types = ""; uris = ""; suites = ""; comps = ""; signed = ""
         for (i = 1; i <= NF; i++) {
           if ($i ~ /^Types:/) types = $i
           else if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris) }
           else if ($i ~ /^Suites:/) { suites = $i; sub(/^Suites:[ \t]*/, "", suites) }
           else if ($i ~ /^Components:/) { comps = $i; sub(/^Components:[ \t]*/, "", comps) }
           else if ($i ~ /^Signed-By:/) { signed = $i; sub(/^Signed-By:[ \t]*/, "", signed) }
         }
         if (types !~ /[ \t]deb([ \t]|$)/ || uris == "") next
         n = split(suites, s, /[ \t]+/); m = split(uris, u, /[ \t]+/)
         for (j = 1; j <= m; j++) for (k = 1; k <= n; k++)
           printf "deb-src %s%s %s %s\n", (signed != "" ? "[signed-by=" signed "] " : ""), u[j], s[k], comps
       }' "$f" >> "$sources"
done
[ -s "$sources" ] || { echo "fetch-source-package: no deb entries in the machine's apt sources" >&2; exit 1; }

apt_private=(-o "Dir::Etc::SourceList=$sources" -o "Dir::Etc::SourceParts=/nonexistent"
             -o "Dir::Etc::Preferences=$state/etc/preferences" -o "Dir::Etc::PreferencesParts=$state/etc/preferences.d"
             -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache"
             -o "Dir::State::status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root")
apt-get -qq "${apt_private[@]}" update
(cd "$dest/work.$$" && apt-get -qq "${apt_private[@]}" source "$package" >/dev/null)
tree=$(find "$dest/work.$$" -mindepth 1 -maxdepth 1 -type d | head -1)
[ -n "$tree" ] || { echo "fetch-source-package: $package was not unpacked" >&2; exit 1; }
mv "$tree" "$dest/$package"
