#!/usr/bin/env bash
# Builds the core and its unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own folder
# (${KVCPS_SANITIZE_BUILD_DIR:-build-sanitize}) and runs every unit test
# executable; any memory error, leak or undefined behaviour fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KVCPS_SANITIZE_BUILD_DIR:-build-sanitize}
FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVCPS_FUZZ=OFF \
  -DKVCPS_STAGE_DIR="$PWD/$BUILD_DIR/stage" \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" >/dev/null
tests=()
for source in tests/unit/*Test.cpp; do tests+=("$(basename "$source" .cpp)"); done
cmake --build "$BUILD_DIR" --target kvcps_stage "${tests[@]}"

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for t in "${tests[@]}"; do
  if "$BUILD_DIR/tests/$t" --gtest_brief=1 >"$BUILD_DIR/$t.log" 2>&1; then
    echo "passed  $t"
  else
    echo "FAILED  $t (log: $BUILD_DIR/$t.log)"
    failed+=("$t")
  fi
done
if ((${#failed[@]})); then
  echo "sanitize.sh: ${#failed[@]} of ${#tests[@]} unit test programs failed: ${failed[*]}" >&2
  exit 1
fi
echo "sanitize.sh: all ${#tests[@]} unit test programs passed under ASan and UBSan"
