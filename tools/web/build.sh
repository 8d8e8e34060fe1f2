#!/usr/bin/env bash
# Builds the browser version into $FURROW_WEB_BUILD_DIR (default build-web/) and puts the site
# together in its site/ folder: the page, the service worker, the manifest and icons, and the
# game's furrow.js, furrow.wasm and furrow.data. Libraries come from the web cache (built once
# by build-libs.sh). Prints the site folder.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="${FURROW_WEB_BUILD_DIR:-$ROOT/build-web}"
export NODE_PATH=/usr/share/nodejs  # emscripten's own JavaScript tools need Debian's acorn

"$HERE/setup.sh" >&2
PREFIX="$("$HERE/build-libs.sh")"

mkdir -p "$BUILD"
if [ ! -f "$BUILD/build.ninja" ] || ! grep -q "FURROW_WEB_PREFIX:PATH=$PREFIX\$" "$BUILD/CMakeCache.txt"; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
  emcmake cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PROJECT_INCLUDE="$HERE/cmake/web.cmake" -DFURROW_WEB_PREFIX="$PREFIX" "${launcher[@]}" \
    >"$BUILD/web-configure.log" 2>&1 || { cat "$BUILD/web-configure.log" >&2; exit 1; }
fi
echo "furrow-web: building the game for the browser in $BUILD" >&2
cmake --build "$BUILD" --target furrow -- -j"$(nproc)" >"$BUILD/web-build.log" 2>&1 \
  || { grep -E 'error|FAILED' "$BUILD/web-build.log" | head -40 >&2; exit 1; }

SITE="$BUILD/site"
mkdir -p "$SITE"
cp "$ROOT"/web/index.html "$ROOT"/web/bench.html "$ROOT"/web/page.js "$ROOT"/web/manifest.webmanifest "$SITE/"
for f in furrow.js furrow.wasm furrow.data; do cp "$BUILD/$f" "$SITE/$f"; done
for s in 192 512; do
  [ -f "$SITE/icon-$s.png" ] || python3 "$HERE/make_icon.py" "$s" "$SITE/icon-$s.png"
done
# The version that names the service worker's copy: a digest of everything it keeps.
version="$(cd "$SITE" && cat index.html page.js manifest.webmanifest furrow.js furrow.wasm furrow.data | sha256sum | cut -c1-12)"
sed "s/__FURROW_VERSION__/$version/" "$ROOT/web/sw.js" >"$SITE/sw.js"
size() { stat -c %s "$SITE/$1"; }
printf '{"version": "%s", "files": {"furrow.js": %s, "furrow.wasm": %s, "furrow.data": %s}}\n' \
  "$version" "$(size furrow.js)" "$(size furrow.wasm)" "$(size furrow.data)" >"$SITE/build.json"
echo "$SITE"
