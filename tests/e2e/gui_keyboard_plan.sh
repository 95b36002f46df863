#!/usr/bin/env bash
# A user's session, keyboard only: start kvcps under Xvfb, type a small
# channel plan into the channel table (frequencies, an offset, names, tones),
# save it, check the file with kvcps-cli, reopen it, write it into kvradiosim
# and read it back.
#   gui_keyboard_plan.sh STAGE_DIR
set -euo pipefail
STAGE=${1:?usage: gui_keyboard_plan.sh STAGE_DIR}
source "$(dirname "${BASH_SOURCE[0]}")/gui_session.sh"
gui_session_prepare plan "" "$STAGE"
gui_session_start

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
gui_write_and_read_back "$WORK/plan.dat"

# The memory channels, in channel order (a read lists them so; the VFO entry
# carries no name in the radio).
channels() { "$APP/kvcps-cli" dump "$1" | sed -n '/^Channels/,/^$/p' | grep -E '^ +[0-9]+ ' | tr -s ' ' | sort -n; }
diff <(channels "$WORK/plan.dat") <(channels "$WORK/back.dat") || fail "the radio holds another plan"
[[ $(channels "$WORK/back.dat" | wc -l) -eq 3 ]] || fail "the radio holds $(channels "$WORK/back.dat" | wc -l) channels, not 3"
echo "OK: typed, saved, reopened, written and read back"
