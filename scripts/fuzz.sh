#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and the address and undefined-behaviour sanitizers in a
# build folder of their own, then runs each for the given number of seconds (default 60).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

# Not part of CI, so not in setup.sh: Debian's clang brings libFuzzer (libclang-rt-14-dev).
command -v clang++ >/dev/null || { echo "fuzzing needs clang: apt-get install -y clang" >&2; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$BUILD_DIR" -G Ninja -DZUV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$BUILD_DIR" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
    corpus="$BUILD_DIR/fuzz-corpus/$target"
    mkdir -p "$corpus" "$BUILD_DIR/fuzz-crashes/$target"
    seeds=()
    [ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
    dictionary=()
    [ -f "fuzz/$target.dict" ] && dictionary=("-dict=fuzz/$target.dict")
    echo "== $target for ${seconds}s"
    "$BUILD_DIR/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$BUILD_DIR/fuzz-crashes/$target/" "${dictionary[@]}" "$corpus" "${seeds[@]}" || status=1
done
exit $status
