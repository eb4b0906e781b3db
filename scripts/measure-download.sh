#!/usr/bin/env bash
# Downloads a large file (200 MB by default) from the sample server through the download queue
# (bench_DownloadQueue) and with curl -o, and prints both speeds and the queue's memory rise above the
# process's idle figure. Not run by CI: the file is made here, in a temporary copy of the media folder.
#   scripts/measure-download.sh [MEGABYTES]
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-200}
build=$(realpath "${BUILD_DIR:-build}")
cmake --build "$build" --target zuv-content-server zuv_data zuv_content_media bench_DownloadQueue >/dev/null

scratch=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -p "$scratch/media/video" "$scratch/data"
cp -r "$build/bin/content-server-media/uploads" "$scratch/media/"
head -c "${megabytes}M" /dev/urandom >"$scratch/media/video/large.mp4"

"$build/bin/zuv-content-server" --port 0 --data "$scratch/data" --media "$scratch/media" >"$scratch/server.out" &
server=$!
for _ in $(seq 100); do
    [ -s "$scratch/server.out" ] && break
    sleep 0.1
done
base=$(head -n 1 "$scratch/server.out")
video="${base}video/large.mp4"

echo "curl -o, ${megabytes} MB:"
for _ in 1 2 3; do
    curl -s -o "$scratch/curl.mp4" -w '  %{time_total} s, %{speed_download} bytes/s\n' "$video"
    rm -f "$scratch/curl.mp4"
done

echo "download queue, ${megabytes} MB:"
mkdir -m 700 "$scratch/xdg"
XDG_RUNTIME_DIR="$scratch/xdg" ZUV_BENCH_SERVER_URL="$base" ZUV_BENCH_VIDEO_URL="$video" \
    "$build/bin/bench_DownloadQueue" --benchmark_counters_tabular=true
