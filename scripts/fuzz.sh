#!/usr/bin/env bash
# Fuzz targets (fuzz/): datafile, json, ini, link, image, csv.
#
#   scripts/fuzz.sh TARGET [SECONDS]   build, then fuzz TARGET for SECONDS (default 60),
#                                      starting from its committed corpus
#   scripts/fuzz.sh TARGET FILE...     build, then run TARGET once on each file;
#                                      exits non-zero when one of them crashes
#   scripts/fuzz.sh --check TARGET [RUNS]
#                                      no build: run the built TARGET over its committed
#                                      corpus, then fuzz it for a fixed number of inputs
#                                      with a fixed seed (about 5 s each); for ./test
#
# The targets are built with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own folder, ${KVCPS_FUZZ_BUILD_DIR:-build/fuzz}.
# New corpus entries and crash inputs stay outside the repository, under
# ${KVCPS_FUZZ_WORK:-$HOME/.cache/kvcps-fuzz}/TARGET/ (corpus/ and crashes/).
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=(datafile json ini link image csv)
BUILD_DIR=${KVCPS_FUZZ_BUILD_DIR:-build/fuzz}
WORK=${KVCPS_FUZZ_WORK:-$HOME/.cache/kvcps-fuzz}

usage() { sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

check=false
if [[ ${1:-} == --check ]]; then check=true; shift; fi
[[ $# -ge 1 ]] || usage
target=$1; shift
[[ " ${TARGETS[*]} " == *" $target "* ]] || { echo "fuzz.sh: unknown target '$target' (${TARGETS[*]})" >&2; exit 2; }

# Options per target: an ini write parses the whole file again, so its inputs stay small.
options=(-timeout=25 -rss_limit_mb=2048 -print_final_stats=1)
case $target in
  ini) options+=(-max_len=4096) ;;
  link) options+=(-max_len=2048) ;;
esac

build() {
  command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (scripts/setup.sh installs it)" >&2; exit 2; }
  if [[ ! -f $BUILD_DIR/build.ninja ]]; then
    cmake -S fuzz -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD_DIR" --target "$target"
}

binary=$BUILD_DIR/$target
corpus=fuzz/corpus/$target

if $check; then
  [[ -x $binary ]] || { echo "fuzz.sh: $binary is not built" >&2; exit 2; }
  # A count, not a time: a timed run tries more inputs on an idle machine than under load,
  # so its verdict would depend on the machine.
  declare -A check_runs=([datafile]=30000 [json]=4000 [ini]=4000 [link]=3000 [image]=8000 [csv]=3500)
  runs=${1:-${check_runs[$target]}}
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # A crash input is kept where the full runs keep theirs, so a failed check leaves its reproducer.
  crashes=$WORK/$target/crashes
  mkdir -p "$crashes"
  # Every committed input once, then a short run with a fixed seed and count (the suite must give
  # the same verdict every time) whose new entries are thrown away.
  "$binary" "${options[@]}" -runs=0 -artifact_prefix="$crashes/" "$corpus"
  "$binary" "${options[@]}" -seed=1 -runs="$runs" -artifact_prefix="$crashes/" "$scratch" "$corpus"
  exit 0
fi

build
if [[ $# -ge 1 && ! $1 =~ ^[0-9]+$ ]]; then
  # Reproducers: each file once.
  exec "$binary" "${options[@]}" "$@"
fi

seconds=${1:-60}
mkdir -p "$WORK/$target/corpus" "$WORK/$target/crashes"
echo "fuzz.sh: fuzzing $target for $seconds s; new inputs in $WORK/$target/corpus, crashes in $WORK/$target/crashes"
"$binary" "${options[@]}" -max_total_time="$seconds" -artifact_prefix="$WORK/$target/crashes/" \
  "$WORK/$target/corpus" "$corpus"
