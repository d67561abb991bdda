#!/usr/bin/env bash
# Types the player's name in the real window with real X key events, under a
# virtual X server:
#   xvfb-run -a tests/window_typing_check.sh GAME WORKDIR
# The World tab's name button opens the name editor; two Backspaces delete
# the old name (and do not leave the screen, as Backspace does elsewhere),
# "Zed x" is typed through SDL's text input, one more Backspace deletes the
# "x", Enter is OK; then Backspace, the editor gone, is the back key again.
set -euo pipefail
game=$1
work=$2
rm -rf "$work"
mkdir -p "$work/save"
printf 'name Bo\n' >"$work/save/settings"

# An unreachable board: the World tab shows "offline", and its name button works all the same.
SDL_AUDIODRIVER=dummy "$game" --data-dir "$work/save" --size 960x640 --start-scene LeaderBoard \
  --board http://127.0.0.1:1 --dump-on-signal "$work/dump.json" >"$work/game.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; true' EXIT

check="window typing test"
# shellcheck source=window_dumps.sh
source "$(dirname "$0")/window_dumps.sh"
shows() { grep -q "\"$1\"" "$work/dump.json"; }
hidden() { ! shows "$1"; }
px() { awk -v u="$1" 'BEGIN { printf "%d", u * 2 }'; }  # content units to the 960x640 window's pixels
click() {
  local x y
  read -r x y <<<"$(at "$1")"
  [ -n "$x" ] || fail "no $1 to click"
  xdotool mousemove --window "$wid" "$(px "$x")" "$(px "$y")" click 1
}

wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Tunnel Gunner" | head -1)
[ -n "$wid" ] || fail "no window"
timeout 20 xdotool windowfocus --sync "$wid" || xdotool windowfocus "$wid"
waitfor "the leaderboard's tabs" 60 shows worldTab
click worldTab
waitfor "the World tab" 30 shows nameButton
click nameButton
waitfor "the name editor" 30 shows nameEditor
xdotool key --delay 150 BackSpace BackSpace
xdotool type --delay 150 "Zed x"
xdotool key --delay 150 BackSpace Return
waitfor "OK to close the editor" 30 hidden nameEditor
[ "$(field scene)" = LeaderBoard ] || fail "Backspace in the editor left the screen"
[ "$(cat "$work/save/settings")" = "$(printf 'name Zed\nnamed')" ] || fail "settings: $(cat "$work/save/settings")"
xdotool key BackSpace
waitfor "Backspace to go back to the menu" 30 scene_is menu
echo "window typing test: the name typed, deleted and kept through real keys; Backspace went back once the editor was gone"
