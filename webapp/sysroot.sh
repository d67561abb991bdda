#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_ttf (with FreeType), SDL2_mixer, Box2D and SQLite for
# WebAssembly from Debian's source packages into $SYSROOT. Rebuilt only when a package
# version, the compiler or this script changes.
set -euo pipefail
. "$(dirname "$0")/env.sh"

packages=(libsdl2 freetype libsdl2-image libsdl2-ttf libsdl2-mixer box2d sqlite3)
versions=""
for p in "${packages[@]}"; do
  v=$(apt-cache showsrc --only-source "$p" 2>/dev/null | awk '/^Version:/ {print $2; exit}')
  [ -n "$v" ] || { echo "web: no source package $p (run ./setup)" >&2; exit 1; }
  versions+="$p $v"$'\n'
done
stamp="${versions}emcc $(emcc --version | head -n1)"$'\n'"script $(cat "$0" "$(dirname "$0")/env.sh" | sha256sum | cut -c1-16)"
if [ -f "$SYSROOT/.stamp" ] && [ "$(cat "$SYSROOT/.stamp")" = "$stamp" ]; then
  exit 0
fi

echo "web: building the libraries for WebAssembly into $SYSROOT"
prepare_em_cache
src=$WEB_DIR/src
rm -rf "$SYSROOT" "$src"
mkdir -p "$SYSROOT" "$src/dl"
(cd "$src/dl" && apt-get source --download-only -qq "${packages[@]}" >/dev/null)

unpack() {  # unpack PACKAGE-PREFIX: the upstream tarball into $src/NAME
  local name=$1 tarball
  tarball=$(ls "$src"/dl/"$name"_*.orig.tar.* | head -n1)
  mkdir -p "$src/$name"
  tar -xf "$tarball" -C "$src/$name" --strip-components=1
}
jobs=$JOBS
cmake_lib() {  # cmake_lib NAME OPTIONS...: configure, build and install one library
  local name=$1; shift
  emcmake cmake -S "$src/$name" -B "$src/$name/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$SYSROOT" -DCMAKE_FIND_ROOT_PATH="$SYSROOT" -DBUILD_SHARED_LIBS=OFF "$@" >"$src/$name.log" 2>&1 ||
    { tail -n 30 "$src/$name.log" >&2; exit 1; }
  cmake --build "$src/$name/build" -j "$jobs" >>"$src/$name.log" 2>&1 || { tail -n 30 "$src/$name.log" >&2; exit 1; }
  cmake --install "$src/$name/build" >>"$src/$name.log" 2>&1
  echo "web:   $name done"
}

for p in libsdl2 freetype libsdl2-image libsdl2-ttf libsdl2-mixer box2d sqlite3; do unpack "$p"; done
sdl=(-DSDL2_DIR="$SYSROOT/lib/cmake/SDL2")
cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_lib freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_ZLIB=ON
cmake_lib libsdl2-image "${sdl[@]}" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_SAMPLES=OFF
cmake_lib libsdl2-ttf "${sdl[@]}" -DFREETYPE_LIBRARY="$SYSROOT/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$SYSROOT/include/freetype2" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF
cmake_lib libsdl2-mixer "${sdl[@]}" -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF
cmake_lib box2d -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_DOCS=OFF

# SQLite's Debian tarball is the full source tree: make the one-file source on the host.
(cd "$src/sqlite3" && ./configure >"$src/sqlite3.log" 2>&1 && make sqlite3.c >>"$src/sqlite3.log" 2>&1) ||
  { tail -n 30 "$src/sqlite3.log" >&2; exit 1; }
mkdir -p "$SYSROOT/include" "$SYSROOT/lib"
emcc -O2 -c "$src/sqlite3/sqlite3.c" -o "$src/sqlite3/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION
emar rcs "$SYSROOT/lib/libsqlite3.a" "$src/sqlite3/sqlite3.o"
cp "$src/sqlite3/sqlite3.h" "$SYSROOT/include/"
echo "web:   sqlite3 done"

printf '%s\n' "$stamp" >"$SYSROOT/.stamp"
