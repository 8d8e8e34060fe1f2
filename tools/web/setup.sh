#!/usr/bin/env bash
# Installs what the browser build and its test need, all from Debian and npm: emscripten, a
# deb-src entry and dpkg-dev for Debian's source packages, tcl (SQLite's amalgamation), Node.js,
# Debian's Chromium, and playwright-core (in the web cache; it drives the system Chromium and
# downloads no browser of its own). Quiet and quick when everything is there.
set -euo pipefail
CACHE="${FURROW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/furrow-web}"
PLAYWRIGHT_VERSION=1.64.1

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# Debian's source packages come through a deb-src entry beside the system's own.
SRC_LIST=/etc/apt/sources.list.d/furrow-web-src.sources
updated=""
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" "$codename" | $SUDO tee "$SRC_LIST" >/dev/null
  $SUDO apt-get update -qq
  updated=1
fi

PACKAGES=(emscripten dpkg-dev tcl chromium)
command -v node >/dev/null || PACKAGES+=(nodejs)
command -v npm >/dev/null || PACKAGES+=(npm)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
if ((${#missing[@]})); then
  echo "Installing for the browser build: ${missing[*]}"
  [ -n "$updated" ] || $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# apt-get source needs the source lists, which an older update may not have fetched.
if ! apt-cache showsrc --only-source libsdl2 2>/dev/null | grep -q '^Version:'; then
  $SUDO apt-get update -qq
fi

mkdir -p "$CACHE"
exec 9>"$CACHE/.npm-lock"
flock 9
if [ ! -f "$CACHE/npm/node_modules/playwright-core/package.json" ] ||
   ! grep -q "\"version\": \"$PLAYWRIGHT_VERSION\"" "$CACHE/npm/node_modules/playwright-core/package.json"; then
  mkdir -p "$CACHE/npm"
  echo "Installing playwright-core $PLAYWRIGHT_VERSION into $CACHE/npm"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --silent --no-audit --no-fund --prefix "$CACHE/npm" \
    "playwright-core@$PLAYWRIGHT_VERSION" >/dev/null
fi
