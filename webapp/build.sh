#!/usr/bin/env bash
# Builds the web version into build/wasm/site: the libraries (once per version), the art
# (the desktop build makes it), the game, and the page.
set -euo pipefail
. "$(dirname "$0")/env.sh"
cd "$ROOT"
jobs=$JOBS

# The art and sounds come from the desktop build's asset tools.
native=${NATIVE_BUILD:-$ROOT/build}
[ -f "$native/build.ninja" ] || cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" -j "$jobs" --target assets tunnel-gunner >/dev/null

webapp/sysroot.sh
prepare_em_cache
webapp/web_assets.sh "$native/assets" "$WEB_DIR/assets"
if [ ! -f "$WEB_DIR/game/build.ninja" ]; then
  emcmake cmake -S webapp -B "$WEB_DIR/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTG_SYSROOT="$SYSROOT" -DTG_WEB_ASSETS="$WEB_DIR/assets" >/dev/null
fi
cmake --build "$WEB_DIR/game" -j "$jobs"

mkdir -p "$SITE"
cp webapp/index.html "$SITE/index.html"
for f in game.js game.wasm game.data; do cp "$WEB_DIR/game/$f" "$SITE/$f"; done
size=$(tar -C "$SITE" -cf - . | gzip -9 | wc -c)
echo "web: built $SITE, $(awk "BEGIN {printf \"%.1f\", $size / 1e6}") MB to download compressed (gzip -9)"
