# shellcheck shell=bash
# The start of a keyboard-only session under Xvfb, shared by the
# gui_keyboard_*.sh scripts; sourced after they have set -euo pipefail.
# Without a display it starts an Xvfb of its own for the session.
#   gui_session_prepare NAME SHOT_PREFIX STAGE [KVRADIOSIM ARGUMENTS...]
#     a work folder removed at exit ($WORK), shot and fail, a copy of the
#     staged installation ($APP), kvradiosim on $WORK/radio, and a mysetup.ini
#     that names it as port 1; settings and backups are kept in the folder
#   gui_session_start
#     kvcps started on that copy and its main window ($WID) found and activated
#   gui_write_and_read_back FILE
#     the open document FILE written into the radio with Ctrl+W, then read
#     back with kvcps-cli into $WORK/back.dat
# Then: activate, key, typ.
WORK=""
PIDS=()
XVFB=""
gui_session_cleanup() {
  if ((${#PIDS[@]})); then
    kill "${PIDS[@]}" 2>/dev/null || true
    wait "${PIDS[@]}" 2>/dev/null || true
  fi
  if [[ -n "$XVFB" ]]; then kill "$XVFB" 2>/dev/null || true; wait "$XVFB" 2>/dev/null || true; fi
  [[ -z "$WORK" ]] || rm -rf "$WORK"
}
trap gui_session_cleanup EXIT

if [[ -z "${DISPLAY:-}" ]]; then
  # Xvfb chooses a free display itself: xvfb-run -a can give two sessions that
  # start together the same one.
  XVFB_OUT=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$XVFB_OUT" > /dev/null 2>&1 &
  XVFB=$!
  for _ in $(seq 300); do [[ -s "$XVFB_OUT" ]] && break; sleep 0.1; done
  DISPLAY=:$(head -1 "$XVFB_OUT")
  rm -f "$XVFB_OUT"
  [[ "$DISPLAY" != ":" ]] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
  export DISPLAY
fi

gui_session_prepare() {
  local name=$1 stage=$3
  SHOT_PREFIX=$2
  shift 3
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/kvcps-gui-$name.XXXXXX")
  cp -r "$stage" "$WORK/stage"
  APP="$WORK/stage/V200"
  # Settings and backups of kvcps and kvcps-cli stay in the work folder.
  export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
  "$APP/kvradiosim" --fast "$@" --memory "$WORK/radio.mem" --link "$WORK/radio" > /dev/null 2> "$WORK/sim.log" &
  PIDS+=($!)
  for _ in $(seq 50); do [[ -e "$WORK/radio" ]] && break; sleep 0.1; done
  cat > "$WORK/stage/language/mysetup.ini" <<INI
[language]
IsFirstRun=0
comPort=1
Handshaking=0
StopBit=1
CurrentLanguage=1
[Ports]
1=$WORK/radio
INI
}

shot() { [[ -n "${KVCPS_E2E_SHOTS:-}" ]] && import -window root "$KVCPS_E2E_SHOTS/$SHOT_PREFIX$1.png" || true; }
fail() { shot failure; echo "FAIL: $*" >&2; [[ -f "$WORK/app.log" ]] && cat "$WORK/app.log" >&2; exit 1; }

gui_session_start() {
  "$APP/kvcps" > "$WORK/app.log" 2>&1 &
  PIDS+=($!)
  WID=""
  # Up to 30 s: a machine busy with builds starts it slowly.
  for _ in $(seq 300); do
    # The main window's title carries "[model:band][file]"; the splash's does not.
    WID=$(xdotool search --onlyvisible --name 'Programming Software\[' 2>/dev/null | head -1 || true)
    [[ -n "$WID" ]] && break
    sleep 0.1
  done
  [[ -n "$WID" ]] || fail "the main window did not appear"
  sleep 1.5
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  activate
}

# Without a window manager nothing activates the window again after a dialog:
# a click on its status bar does, as a user's would.
activate() {
  local h
  h=$(xdotool getwindowgeometry --shell "$WID" | sed -n 's/^HEIGHT=//p')
  xdotool mousemove --window "$WID" 200 $((h - 8)) click 1
  sleep 0.3
}

key() { xdotool key --delay 60 "$@"; sleep 0.15; }
typ() { xdotool type --delay 40 "$1"; sleep 0.15; }

gui_write_and_read_back() {
  local saved=$1
  activate
  key ctrl+w
  sleep 0.8
  key Return   # confirm the write
  # The radio saves its memory when the session ends.
  for _ in $(seq 150); do [[ "$WORK/radio.mem" -nt "$saved" ]] && break; sleep 0.1; done
  [[ "$WORK/radio.mem" -nt "$saved" ]] || fail "the write did not end"
  sleep 0.5
  shot written
  key Return   # the completion message
  "$APP/kvcps-cli" read --port "$WORK/radio" -o "$WORK/back.dat" 2> "$WORK/read.log" ||
    fail "reading back failed: $(cat "$WORK/read.log")"
}
