#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen with private XDG folders.
#   scripts/test.sh [--sanitize] [CTEST ARGUMENTS...]
# --sanitize builds into build-sanitize/ (BUILD_DIR to change it) with AddressSanitizer, its leak checks and
# UndefinedBehaviorSanitizer, and fails on any report of theirs, also one that did not fail its test.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=false
if [ "${1:-}" = "--sanitize" ]; then
    sanitize=true
    shift
    export BUILD_DIR=${BUILD_DIR:-build-sanitize}
    # The benchmarks are no part of the suite.
    export CMAKE_ARGS="${CMAKE_ARGS:-} -DZUV_SANITIZE=ON -DZUV_BENCHMARKS=OFF"
fi
scripts/setup.sh
scripts/build.sh

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" "$scratch/data" "$scratch/cache" "$scratch/config"
chmod 700 "$scratch/runtime"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_CONFIG_HOME="$scratch/config"

cd "${BUILD_DIR:-build}"
status=0
ctest --output-on-failure -j "$(nproc)" "$@" || status=$?
if $sanitize && grep -E -n -m 20 'ERROR: (Address|Leak)Sanitizer|runtime error:' Testing/Temporary/LastTest.log; then
    echo "sanitizer reports above (full output: ${BUILD_DIR}/Testing/Temporary/LastTest.log)" >&2
    status=1
fi
exit $status
