#!/usr/bin/env bash
# A user's session, keyboard only: start kvcps under Xvfb, open the FM
# presets, the optional features, the DTMF settings and the embedded message
# from the Edit menu, type values into each, save, check the file with
# kvcps-cli, write it into kvradiosim and read it back.
#   gui_keyboard_radio_wide.sh STAGE_DIR
set -euo pipefail
STAGE=${1:?usage: gui_keyboard_radio_wide.sh STAGE_DIR}
source "$(dirname "${BASH_SOURCE[0]}")/gui_session.sh"
gui_session_prepare wide wide_ "$STAGE" --capabilities 1

# A DTMF radio was read on this installation before: its capabilities are remembered.
printf '\x00\x00\x00\x01' > "$APP/Setting.ini"
printf '\x01%.0s' $(seq 21) > "$APP/BatchFun.ini"

gui_session_start
times() { local n=$1; shift; for _ in $(seq "$n"); do xdotool key --delay 30 "$@"; done; sleep 0.15; }

# FM presets (Edit > FM Radio): Enter starts editing preset 1; each Enter
# stores and moves on. 99.98 lies on no 50 kHz step, 120 above the band.
key alt+e; key f
sleep 0.5
key Return
typ 88.1; key Return
typ 99.98; key Return
typ 120; key Return
shot presets

# Optional features (Edit > Optional Features): the frequency step, squelch,
# display mode and screen colour lists to their last entries, the time-out
# timer to 240 s, then the power-on text and the initialization check box.
key alt+e; key o
sleep 0.8
key End; key Return             # frequency step: 50K
key End; key Return; key Return # squelch: 9; the priority channel stays
key End; key Return             # display mode: channel name
key End                         # screen colour: the last one
times 16 Return                 # on to the time-out timer
key End
times 7 Return                  # on to the first power-on box
typ KV720E2E
# The twelfth box hands over to "allow initialization" once all are typed.
typ 1234
key space
shot options

# DTMF (Edit > DTMF): the rate to its last entry, side tone on, PTT ID codes.
key alt+e; key d
sleep 0.8
key Return                      # from the page tabs to the first list
key End                         # rate: 500 ms
times 5 Return                  # on to the side tone
key space
key Return
typ "12ab#x"                    # x is no DTMF digit, a and b are taken as A and B
key Return
typ "*9"
shot dtmf
# Enter goes on to the decoding page: signalling on, then the stun and kill
# codes, and on to the first two auto-dial memories.
key Return
key End                         # signalling: on (the channels' ID codes become 3 digits)
times 5 Return                  # call alert, separator, group code, reset time, stun code
typ 123; key Return
typ 456; key Return
typ 1a2b; key Return
typ 999
shot memories

# Embedded message (Edit > Embedded Message): two lines.
key alt+e; key m
sleep 0.8
typ "HELLO WORLD"; key Return
typ "LINE 2 OK"
shot message

# Save As: Alt+F, A; the file dialog takes the typed path.
key alt+f; key a
sleep 1
key ctrl+a; typ "$WORK/wide.dat"; key Return
sleep 1
[[ -f "$WORK/wide.dat" ]] || fail "the settings were not saved"

json() { "$APP/kvcps-cli" dump "$1" --json; }
# The lines of one section of the JSON dump, from its name to its end.
section() { json "$1" | sed -n "/^  \"$2\": /,/^  []}]/p"; }
expect_in() {
  local file=$1 name=$2; shift 2
  local text
  text=$(section "$file" "$name")
  for expected in "$@"; do
    grep -qF -- "$expected" <<<"$text" || fail "$name of $(basename "$file") lacks $expected"$'\n'"$text"
  done
}
expect_in "$WORK/wide.dat" FMChannels '"Freq": "08810000"' '"Freq": "10000000"' '"Freq": "10800000"'
expect_in "$WORK/wide.dat" OptFeatures '"FreqStep": 8' '"SquelchLevel": 9' '"ChDisplayMode": 2' '"ScreenColor": 2' \
  '"Tot": 16' '"PowerOnText": "KV720E2E1234"' '"InitOp": 1'
expect_in "$WORK/wide.dat" DTMF '"Rate": 9' '"Sidetone": 1' '"Signaling": 1' '"Code": "12AB#           "' '"Len": 5' \
  '"Code": "*9              "' '"Code": "123             "' '"Code": "456             "' '"Code": "1A2B            "' \
  '"Code": "999             "'
# The new document's channels were made for 10-digit ID codes; signalling on makes them 3 digits long.
expect_in "$WORK/wide.dat" Channels '"IdLen": 3' '"IdCode": "000       "'
expect_in "$WORK/wide.dat" EmbMsg '"HELLO WORLD\u0000    "' '"LINE 2 OK\u0000      "'

# Write it into the radio and read it back: the radio-wide settings survive.
gui_write_and_read_back "$WORK/wide.dat"

# The readable dump strips the padding, which the radio keeps in its own way
# (blanks or NULs): the FM presets and everything from the options on.
wide_parts() {
  "$APP/kvcps-cli" dump "$1" | sed -n '/^FM presets/,/^Test frequencies/p; /^Optional features/,$p'
}
diff <(wide_parts "$WORK/wide.dat") <(wide_parts "$WORK/back.dat") > "$WORK/diff.txt" ||
  fail "the radio gave back other settings:"$'\n'"$(cat "$WORK/diff.txt")"
grep -q 'PowerOnText   = "KV720E2E1234"' <(wide_parts "$WORK/back.dat") || fail "the read-back dump shows no power-on text"
echo "OK: presets, options, DTMF and message typed, saved, written and read back"
