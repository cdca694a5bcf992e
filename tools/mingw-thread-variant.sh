#!/bin/sh
# Runs a mingw-w64 compiler or link command with another thread variant of the
# same cross compiler: Debian ships each as x86_64-w64-mingw32-g++-posix and
# -win32, one compiler with two runtimes. Used as a CMake compiler and linker
# launcher: $1 is the variant wanted (posix or win32), $2 the configured
# compiler, the rest its arguments.
set -e
variant=$1
compiler=$2
shift 2
exec "${compiler%-*}-$variant" "$@"
