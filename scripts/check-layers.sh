#!/usr/bin/env bash
# Fails, naming each one, on an include in src/ that points the wrong way:
#   platform <- settings <- factory <- document <- link <- session <- ui
# A file includes its own folder and the layers to its left; platform/qt
# (the Qt adapters) builds on platform only and only ui includes it, and no
# other folder includes a Qt header.
# Usage: scripts/check-layers.sh [SOURCE_ROOT]   (default: this repository)
set -euo pipefail
cd "${1:-"$(dirname "$0")/.."}"
if [[ ! -d src ]]; then
  echo "check-layers: no src/ folder in $PWD" >&2
  exit 2
fi

mapfile -t files < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
awk '
BEGIN {
  allowed["platform"] = "platform"
  allowed["qt"]       = "platform qt"
  allowed["settings"] = "platform settings"
  allowed["factory"]  = "platform settings factory"
  allowed["document"] = "platform settings factory document"
  allowed["link"]     = "platform settings factory document link"
  allowed["session"]  = "platform settings factory document link session"
  allowed["ui"]       = "platform qt settings factory document link session ui"
  wrong = 0
}
# The layer of a path below src/ ("platform/qt/X.h" is qt), empty for none.
function layer(path,   top) {
  if (path ~ /^platform\/qt\//) return "qt"
  if (path !~ /\//) return ""
  top = path
  sub(/\/.*/, "", top)
  return (top in allowed) ? top : ""
}
FNR == 1 { own = layer(substr(FILENAME, 5)) }
own != "" && /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
  target = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
  sub(/[>"].*/, "", target)
  if (target ~ /(^|\/)\.\.\//) {
    printf "%s:%d: includes %s: a relative path around the layers\n", FILENAME, FNR, target
    wrong++
    next
  }
  if (target ~ /^Q[A-Za-z]/ && own != "qt" && own != "ui") {
    printf "%s:%d: %s includes the Qt header %s\n", FILENAME, FNR, own, target
    wrong++
    next
  }
  theirs = layer(target)
  if (theirs != "" && index(" " allowed[own] " ", " " theirs " ") == 0) {
    printf "%s:%d: %s includes %s (%s is not below %s)\n", FILENAME, FNR, own, target, theirs, own
    wrong++
  }
}
END {
  if (wrong > 0) { printf "check-layers: %d include(s) point the wrong way\n", wrong; exit 1 }
  print "check-layers: every include in src/ points one way"
}' "${files[@]}"
