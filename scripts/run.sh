#!/usr/bin/env bash
# Installs what is missing, builds, starts the sample content server and the app against it.
# Extra arguments go to the app (for example --size 720x1280).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display to open the window on: run xvfb-run scripts/run.sh instead." >&2
    exit 1
fi
scripts/setup.sh
scripts/build.sh zuv zuv-content-server

root=${ZUV_ROOT:-$PWD/build/run}
mkdir -p "$root/server"
server_out=$(mktemp)
build/bin/zuv-content-server --port 0 --data "$root/server" --log "$root/server/requests.log" >"$server_out" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null; rm -f "$server_out"' EXIT
for _ in $(seq 100); do
    base=$(head -n 1 "$server_out")
    [ -n "$base" ] && break
    sleep 0.1
done
[ -n "$base" ] || { echo "the content server did not start" >&2; exit 1; }
echo "content server at $base (log: $root/server/requests.log)"

build/bin/zuv --path "$base" --aws "${base}video/" --probe "${base}probe" --root "$root/app" "$@"
