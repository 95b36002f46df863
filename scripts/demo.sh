#!/usr/bin/env bash
# Starts kvcps with a simulated radio attached (kvradiosim on a pseudo-terminal,
# 9600-baud line timing), from a private copy of the installation, so that
# Read, Write and Radio Information work without hardware and the user's own
# settings stay untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KVCPS_BUILD_DIR:-build}
STAGE="$BUILD_DIR/stage"

DEMO=$(mktemp -d "${TMPDIR:-/tmp}/kvcps-demo.XXXXXX")
SIM_PID=""
cleanup() {
  [[ -n "$SIM_PID" ]] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
  rm -rf "$DEMO"
}
trap cleanup EXIT INT TERM

cp -r "$STAGE" "$DEMO/stage"
APP="$DEMO/stage/V200"
SETUP="$DEMO/stage/language/mysetup.ini"
cp "$SETUP" "$DEMO/mysetup.first-run"

# Load the demo channel plan into the radio's memory (fast, no line timing).
"$APP/kvradiosim" --fast --memory "$DEMO/radio.mem" > "$DEMO/port" 2>"$DEMO/sim.log" &
SIM_PID=$!
for _ in $(seq 50); do [[ -s "$DEMO/port" ]] && break; sleep 0.1; done
"$APP/kvcps-cli" write --port "$(head -1 "$DEMO/port")" "$BUILD_DIR/demo/DemoRadio.dat" 2>/dev/null >/dev/null \
  || { echo "The demo radio could not be loaded; see $DEMO/sim.log"; exit 1; }
kill "$SIM_PID"; wait "$SIM_PID" 2>/dev/null || true

# The radio for the session: real line timing, reachable as port 1.
"$APP/kvradiosim" --memory "$DEMO/radio.mem" --link "$DEMO/radio" > /dev/null 2>>"$DEMO/sim.log" &
SIM_PID=$!
for _ in $(seq 50); do [[ -e "$DEMO/radio" ]] && break; sleep 0.1; done
cp "$DEMO/mysetup.first-run" "$SETUP"
sed -i 's/^comPort=.*/comPort=1/' "$SETUP"
printf '\n[Ports]\n1=%s\n' "$DEMO/radio" >> "$SETUP"

echo "Demo radio on $(readlink "$DEMO/radio") (port 1): use Program > Read from Radio (Ctrl+R)."
XDG_CONFIG_HOME="$DEMO/config" "$APP/kvcps" "$@"
