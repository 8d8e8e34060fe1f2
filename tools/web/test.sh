#!/usr/bin/env bash
# The browser build's test, run by ./test after the desktop tests: builds the web version
# (tools/web/build.sh; the libraries are cached outside the tree after the first time) and runs
# tools/web/browser_test.js in Debian's headless Chromium. Prints the time each part took.
#
# When it runs: always when the browser libraries are already in the cache (then the game's
# own build and the test take about five minutes on two cores), and on a machine with four or
# more cores; on a smaller machine whose cache is cold the libraries' first build would add
# about four minutes more, so it says so and skips. FURROW_WEB_TEST=1 runs it anyway (and fills
# the cache), FURROW_WEB_TEST=0 always skips; FURROW_WEB_SHOTS=DIR keeps the screenshots.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CACHE="${FURROW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/furrow-web}"
case "${FURROW_WEB_TEST:-auto}" in
  0)
    echo "browser test: skipped (FURROW_WEB_TEST=0)"
    exit 0 ;;
  1) ;;
  *)
    if ! "$HERE/build-libs.sh" --check && [ "$(nproc)" -lt 4 ]; then
      echo "browser test: skipped: the browser libraries are not in $CACHE yet and this machine has" \
           "$(nproc) cores; FURROW_WEB_TEST=1 ./test (or ./play --web) builds them once"
      exit 0
    fi ;;
esac
t0=$(date +%s)
SITE="$("$HERE/build.sh")"
t1=$(date +%s)
echo "browser build: $((t1 - t0)) s"
shots=()
if [ -n "${FURROW_WEB_SHOTS:-}" ]; then shots=(--shots "$FURROW_WEB_SHOTS"); fi
status=0
NODE_PATH="$CACHE/npm/node_modules" node "$HERE/browser_test.js" "$SITE" "${shots[@]}" || status=$?
echo "browser test: $(( $(date +%s) - t1 )) s"
exit "$status"
