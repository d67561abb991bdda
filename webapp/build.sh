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

# The page's pictures, drawn from the game's own art: the home-screen icons, the favicon and the
# "turn your phone" sign.
pictures=$WEB_DIR/pictures
raster=$native/tools/tg-raster
mkdir -p "$pictures"
for size in 192 512; do "$raster" svg tools/art/icon.svg "$pictures/icon-$size.png" "${size}x$size"; done
"$raster" svg tools/art/icon.svg "$pictures/favicon.png" 32x32
# iOS rounds the corners itself: the icon's own rounded square, without the margin around it.
"$raster" svg tools/art/icon.svg "$pictures/apple-touch-icon.png" 180x180 --region 2,2,60,60
"$raster" compose webapp/art/pictures.txt turn-phone.png "$pictures/turn-phone.png" \
  --font "$native/assets/Digitalt.ttf" --assets "$native/assets"
# Palette PNGs, as the game's own pictures are (webapp/web_assets.sh).
pngquant --force --ext .png --skip-if-larger --quality 65-95 --speed 3 "$pictures"/*.png || true

build=$(python3 webapp/make_site.py "$WEB_DIR/game" "$pictures" "$SITE")
size=$(tar -C "$SITE" -cf - . | gzip -9 | wc -c)
echo "web: built $SITE (build $build), $(awk "BEGIN {printf \"%.1f\", $size / 1e6}") MB to download compressed (gzip -9)"
