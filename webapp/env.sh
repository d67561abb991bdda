# Sourced by the web build's scripts: where things live and how emcc is called.
# WEB_DIR is the build folder of the web build (build/wasm in the checkout).
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WEB_DIR=${WEB_DIR:-$ROOT/build/wasm}
SYSROOT=$WEB_DIR/sysroot
SITE=$WEB_DIR/site
# How many compile jobs at once (JOBS=2 on a shared machine).
export JOBS=${JOBS:-$(nproc)}
# Debian's emscripten keeps its cache frozen in a system folder; work on a writable copy.
# Both variables unset: sourced a second time, an empty EM_FROZEN_CACHE moves the default cache.
SYSTEM_EM_CACHE=$(env -u EM_CACHE -u EM_FROZEN_CACHE em-config CACHE)
export EM_CACHE=$WEB_DIR/em-cache
export EM_FROZEN_CACHE=
# The node first on the PATH may not see Debian's node modules (emcc needs acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

prepare_em_cache() {
  if [ ! -e "$EM_CACHE/sysroot_install.stamp" ]; then
    mkdir -p "$WEB_DIR"
    rm -rf "$EM_CACHE.tmp"
    cp -a "$SYSTEM_EM_CACHE" "$EM_CACHE.tmp"
    rm -rf "$EM_CACHE"
    mv "$EM_CACHE.tmp" "$EM_CACHE"
  fi
}
