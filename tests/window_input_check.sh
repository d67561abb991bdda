#!/usr/bin/env bash
# Plays the real window with real X input events, under a virtual X server:
#   xvfb-run -a tests/window_input_check.sh GAME WORKDIR
# From the poster through the menu (keyboard focus, Enter) into level1, then
# holds Space while sweeping the aim with the arrow keys, resizes the window,
# switches fullscreen on and off with F11 and unmaps the window (what a window
# manager does on minimising), reading the game's state through dumps asked
# for with SIGUSR1. Every wait polls with a generous
# timeout, so a loaded machine only makes it slower.
set -euo pipefail
game=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

# A save that has seen a battle level, so the poster leads to the menu.
"$game" --headless --start-scene level1 --run-for 500 --data-dir "$work/save" >/dev/null

SDL_AUDIODRIVER=dummy "$game" --data-dir "$work/save" --size 960x640 --dump-on-signal "$work/dump.json" \
  >"$work/game.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; true' EXIT

fail() {
  echo "window test: $*" >&2
  if [ -f "$work/dump.json" ]; then head -c 400 "$work/dump.json" >&2; fi
  tail -5 "$work/game.log" >&2
  exit 1
}
# shellcheck source=window_dumps.sh
source "$(dirname "$0")/window_dumps.sh"
width_is() { [ "$(field pixelWidth)" = "$1" ]; }
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 0.01 && d > -0.01) }'; }

wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Tunnel Gunner" | head -1)
[ -n "$wid" ] || fail "no window"
timeout 20 xdotool windowfocus --sync "$wid" || xdotool windowfocus "$wid"

waitfor "the menu" 60 scene_is menu
xdotool key --delay 150 Return  # shows the focus on Easy
xdotool key --delay 150 Return  # presses it
waitfor "level1" 60 scene_is level1
waitfor "the round's start" 60 time_past 5000

read -r knob_x _ <<<"$(at aimKnob)"
pose=$(field aimPose)
knob_left_of() {
  local x
  read -r x _ <<<"$(at aimKnob)"
  awk -v a="$x" -v b="$1" 'BEGIN { exit !(a < b - 60) }'
}
firing_is() { [ "$(field firing)" = "$1" ]; }
xdotool keydown space
waitfor "the shooting" 30 firing_is true
xdotool keydown Left
# Far enough that the short press of Right after it leaves the aim elsewhere.
waitfor "the knob to move well left of $knob_x" 30 knob_left_of "$knob_x"
xdotool keyup Left
xdotool keydown Right
sleep 0.3
xdotool keyup Right
sleep 0.6
dump
[ "$(field aimPose)" != "$pose" ] || fail "the aim pose stayed $pose"
waitfor "the shooting after the aim key's release" 30 firing_is true
xdotool keyup space
waitfor "the shooting to stop after Space was let go" 30 firing_is false

xdotool windowsize "$wid" 1200 500
waitfor "the resize" 30 width_is 1200
read -r px py <<<"$(at pauseButton)"
near "$px" "$(awk -v r="$(field R)" 'BEGIN { print r - 20 }')" || fail "pause button x $px, right edge $(field R)"
near "$py" "$(awk -v t="$(field T)" 'BEGIN { print t + 10 }')" || fail "pause button y $py, top edge $(field T)"

# F11 fills the 1280 x 800 screen and gives the window back its size.
xdotool key F11
waitfor "fullscreen" 30 width_is 1280
xdotool key F11
waitfor "the window back from fullscreen" 30 width_is 1200

lines_before=$(wc -l <"$work/game.log")
xdotool windowunmap "$wid"
stood=""
for _ in $(seq 20); do
  dump
  t1=$(field time)
  sleep 1.5
  dump
  if [ "$(field time)" = "$t1" ]; then
    stood=$t1
    break
  fi
done
[ -n "$stood" ] || fail "the clock ran on while the window was away"
xdotool windowmap "$wid"
timeout 20 xdotool windowfocus --sync "$wid" || xdotool windowfocus "$wid"
waitfor "the clock to go on" 30 time_past $((stood + 100))
since=$(tail -n +"$((lines_before + 1))" "$work/game.log")
grep -q "system event: applicationSuspend" <<<"$since" || fail "no suspend line printed"
grep -q "system event: applicationResume" <<<"$since" || fail "no resume line printed"
echo "window test: menu, level1, keys, resize and suspend all behaved"
