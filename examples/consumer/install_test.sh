#!/bin/sh
# Installs a build tree under a scratch prefix and builds the consumer in
# this folder against it, with find_package and with pkg-config; each build
# must run and print the engine's version.
#   install_test.sh <build folder> <scratch folder> [extra compiler flags]
set -eu
build=$1
work=$2
flags=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
prefix=$work/prefix

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
for f in include/tamsel.h lib/libtamsl98.so lib/libtmpmlib13.so lib/pkgconfig/tamsel.pc \
         lib/cmake/Tamsel/TamselConfig.cmake; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

# find_package
cmake -S "$here" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$work/cmake.log"
cmake --build "$work/cmake" > "$work/cmake-build.log"
"$work/cmake/tamsel_consumer" "$work" | tee "$work/cmake.out"
grep -q '^engine Tamsel version' "$work/cmake.out"

# pkg-config
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --exists tamsel
cc $flags "$here/consumer.c" -o "$work/pc_consumer" \
   $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs tamsel) \
   -Wl,-rpath,"$prefix/lib"
"$work/pc_consumer" "$work" | tee "$work/pc.out"
grep -q '^engine Tamsel version' "$work/pc.out"
