#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build first,
# then the tests of the engine and of the live database layer under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the tests of the parse's and Save's threads under
# ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
cmake --build "$root/build-asan" -j "$jobs" --target engine_tests livedb_tests views_tests
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -L "engine|livedb|views")

# The parse's background jobs (page runs read ahead, record files written behind) and Save's
# write queue, directly and through saves of whole sources.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE_THREAD=ON
cmake --build "$root/build-tsan" -j "$jobs" --target engine_tests views_tests
(cd "$root/build-tsan" && ctest --output-on-failure -j "$jobs" \
    -R "BackgroundJob|PageRun|RecordFile|DocumentWriteQueue|DataFileSave|SampleSave")
