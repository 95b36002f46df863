#!/usr/bin/env bash
# A user's session, keyboard only: start kvcps under Xvfb, type a small
# channel plan into the channel table (frequencies, an offset, names, tones),
# save it, check the file with kvcps-cli, reopen it, write it into kvradiosim
# and read it back.
#   gui_keyboard_plan.sh STAGE_DIR
set -euo pipefail
STAGE=${1:?usage: gui_keyboard_plan.sh STAGE_DIR}
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kvcps-gui-e2e.XXXXXX")
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
shot() { [[ -n "${KVCPS_E2E_SHOTS:-}" ]] && import -window root "$KVCPS_E2E_SHOTS/$1.png" || true; }
fail() { shot failure; echo "FAIL: $*" >&2; [[ -f "$WORK/app.log" ]] && cat "$WORK/app.log" >&2; exit 1; }

cp -r "$STAGE" "$WORK/stage"
APP="$WORK/stage/V200"
"$APP/kvradiosim" --fast --memory "$WORK/radio.mem" --link "$WORK/radio" > /dev/null 2> "$WORK/sim.log" &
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

XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" "$APP/kvcps" > "$WORK/app.log" 2>&1 &
PIDS+=($!)
WID=""
for _ in $(seq 100); do
  # The main window's title carries "[model:band][file]"; the splash's does not.
  WID=$(xdotool search --onlyvisible --name 'Programming Software\[' 2>/dev/null | head -1 || true)
  [[ -n "$WID" ]] && break
  sleep 0.1
done
[[ -n "$WID" ]] || fail "the main window did not appear"
sleep 1.5
# Without a window manager nothing activates the window again after a dialog:
# a click on its status bar does, as a user's would.
activate() {
  local h
  h=$(xdotool getwindowgeometry --shell "$WID" | sed -n 's/^HEIGHT=//p')
  xdotool mousemove --window "$WID" 200 $((h - 8)) click 1
  sleep 0.3
}
xdotool windowfocus --sync "$WID" 2>/dev/null || true
activate

key() { xdotool key --delay 60 "$@"; sleep 0.15; }
typ() { xdotool type --delay 40 "$1"; sleep 0.15; }

# The channel table opens with the receive cell of channel 1 being edited.
# Row: rx, Enter -> tx (pre-filled), tx, Enter -> name, Enter -> decode tone,
# Enter x6 -> columns 5..9 and on to the next row's receive cell.
row() {
  local rx=$1 tx=$2 name=$3 tone=$4
  typ "$rx"; key Return
  if [[ -n "$tx" ]]; then key ctrl+a; typ "$tx"; fi
  key Return
  typ "$name"; key Return
  if [[ -n "$tone" ]]; then typ "$tone"; fi
  key Return Return Return Return Return Return
}
row 430.025 435.025 RPT1 88.5
row 431.1 "" CALL ""
row 432.5125 "" SIMP ""
shot typed

# Save As: Alt+F, A; the file dialog takes the typed path.
key alt+f; key a
sleep 1
shot saveas
key ctrl+a; typ "$WORK/plan.dat"; key Return
sleep 1
[[ -f "$WORK/plan.dat" ]] || fail "the plan was not saved"

DUMP=$("$APP/kvcps-cli" dump "$WORK/plan.dat")
for expected in "430.02500" "435.02500" "+5.00000" "RPT1" "88.5" "431.10000" "CALL" "432.51250" "SIMP"; do
  grep -q -- "$expected" <<<"$DUMP" || fail "the saved plan lacks $expected"$'\n'"$DUMP"
done

# Reopen it (the document is unmodified, so no question), then write it.
activate
key ctrl+o
sleep 1
shot open
key ctrl+a; typ "$WORK/plan.dat"; key Return
sleep 1
activate
key ctrl+w
sleep 0.8
key Return   # confirm the write
# The radio saves its memory when the session ends.
for _ in $(seq 150); do [[ "$WORK/radio.mem" -nt "$WORK/plan.dat" ]] && break; sleep 0.1; done
[[ "$WORK/radio.mem" -nt "$WORK/plan.dat" ]] || fail "the write did not end"
sleep 0.5
shot written
key Return   # the completion message

"$APP/kvcps-cli" read --port "$WORK/radio" -o "$WORK/back.dat" 2> "$WORK/read.log" || fail "reading back failed: $(cat "$WORK/read.log")"
# The memory channels, in channel order (a read lists them so; the VFO entry
# carries no name in the radio).
channels() { "$APP/kvcps-cli" dump "$1" | sed -n '/^Channels/,/^$/p' | grep -E '^ +[0-9]+ ' | tr -s ' ' | sort -n; }
diff <(channels "$WORK/plan.dat") <(channels "$WORK/back.dat") || fail "the radio holds another plan"
[[ $(channels "$WORK/back.dat" | wc -l) -eq 3 ]] || fail "the radio holds $(channels "$WORK/back.dat" | wc -l) channels, not 3"
echo "OK: typed, saved, reopened, written and read back"
