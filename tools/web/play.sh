#!/usr/bin/env bash
# ./play --web [--host ADDRESS] [--port N]: builds the browser version and serves it, on this
# machine's loopback address unless another address is given.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
host=127.0.0.1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    *) echo "play --web: unknown option $1 (use --host ADDRESS, --port N)" >&2; exit 2 ;;
  esac
done
SITE="$("$HERE/build.sh")"
cat <<NOTE
To play on a phone on the same network, serve on this machine's network address instead:
  ./play --web --host 0.0.0.0     and open http://<this machine's address>:$port/ on the phone.
Over plain http from another device the game plays and keeps its saves, but the browser will
not install it or keep it for offline play; those need https, or Chrome's port forwarding
(chrome://inspect on a computer with the phone on USB), which makes it localhost on the phone.
Ctrl+C stops the server.
NOTE
exec node "$HERE/serve.js" "$SITE" --host "$host" --port "$port"
