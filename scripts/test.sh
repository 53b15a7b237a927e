#!/usr/bin/env bash
# Builds and runs every test; then the whole suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer (build-san/), the parallel tests under
# ThreadSanitizer (build-tsan/), then each fuzz target on its
# corpus and regression fixtures and a fixed number of mutations with a fixed
# seed (build-fuzz/), so that the same commit gets the same verdict every time.
# Exits non-zero when anything fails. FUZZ_RUNS sets the mutations per target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# A warning fails the test build; a user's own build only shows it.
"$root/scripts/build.sh" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# The sources keep one format (.clang-format); clang-format 14, as other
# versions format some lines differently.
(cd "$root" && find . -path ./build -prune -o -path './build-*' -prune -o -path ./fuzz/corpus -prune \
   -o \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format-14 --dry-run --Werror)

ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Without the hardening flags: the fortified calls would check, and hide from the sanitizers,
# what they are there to find; the normal build is the hardened one that ships.
# The benchmarks are built and checked in build/; the sanitizers need only the suite (Python
# cannot load a sanitized module: it is tested in build/), and the
# parallel tests run under ThreadSanitizer below (the case tables run their threads here too).
cmake -S "$root" -B "$root/build-san" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DBENCHMARKS=OFF -DPARALLEL_TESTS=OFF -DPYTHON=OFF -DHARDENING=OFF >/dev/null
cmake --build "$root/build-san" -j "$(nproc)" >/dev/null
ctest --test-dir "$root/build-san" --output-on-failure -j "$(nproc)"

# The parallel paths under ThreadSanitizer: their own small executable, and the library called
# from several threads at once, which keeps the build short.
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-fsanitize=thread -g" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" -DBENCHMARKS=OFF \
  -DPYTHON=OFF -DHARDENING=OFF >/dev/null
cmake --build "$root/build-tsan" -j "$(nproc)" --target parallel_tests library_tests >/dev/null
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/parallel/parallel_tests" --gtest_brief=1
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/library/library_tests" --gtest_brief=1 \
  --gtest_filter='*SeveralThreads*'

"$root/scripts/fuzz.sh" --runs "${FUZZ_RUNS:-20000}"
