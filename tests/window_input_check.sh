#!/usr/bin/env bash
# Plays the real window with real X input events, under a virtual X server:
#   xvfb-run -a tests/window_input_check.sh GAME WORKDIR
# From the poster through the menu (keyboard focus, Tab and Shift+Tab round
# its buttons, Enter) into level1, then holds Space while sweeping the aim
# with the arrow keys, fires with the mouse while the arrows turn the aim and
# with Space while the mouse drags the knob, opens the pause menu and the quit
# prompt and leaves them with Enter (their first focus is the safe button),
# closes the pause menu with P again, resizes the window,
# switches fullscreen on and off with F11 and unmaps the window (what a window
# manager does on minimising), opens a second game window over it and wakes
# it with a click once that one has gone; last a first start, whose tour the Skip button
# leaves for the menu for good. It reads the game's state through dumps asked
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

check="window test"
# shellcheck source=window_dumps.sh
source "$(dirname "$0")/window_dumps.sh"
width_is() { [ "$(field pixelWidth)" = "$1" ]; }
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 0.01 && d > -0.01) }'; }

wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Tunnel Gunner" | head -1)
[ -n "$wid" ] || fail "no window"
timeout 20 xdotool windowfocus --sync "$wid" || xdotool windowfocus "$wid"

waitfor "the menu" 60 scene_is menu
xdotool key --delay 150 Return  # shows the focus on Easy
# Reading order: credits (top right), Easy, Hard, then leaderboard and sound
# along the bottom. Back past the first button wraps to the last, on past the
# last to the first: Shift+Tab twice and Tab twice come back to Easy.
xdotool key --delay 150 shift+Tab shift+Tab Tab Tab
xdotool key --delay 150 Return  # presses Easy
waitfor "level1 (the focus back on Easy after Tab wrapped both ways)" 60 scene_is level1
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

# Content units to the window's pixels (960 x 640: two a unit, L = T = 0).
px() { awk -v u="$1" 'BEGIN { printf "%d", u * 2 }'; }
# The mouse holds fire while the arrows turn the aim: the shots go on after each turn.
read -r fire_x fire_y <<<"$(at fireButton)"
xdotool mousemove --window "$wid" "$(px "$fire_x")" "$(px "$fire_y")" mousedown 1
waitfor "the mouse's shooting" 30 firing_is true
for turn in Left Right; do
  xdotool keydown "$turn"
  sleep 0.4
  xdotool keyup "$turn"
  waitfor "the mouse's shooting after turning $turn" 30 firing_is true
done
xdotool mouseup 1
waitfor "the shooting to stop when the mouse lets go" 30 firing_is false

# Space holds fire while the mouse drags the knob: the shots go on after each drag.
xdotool keydown space
waitfor "Space's shooting" 30 firing_is true
for step in -60 60; do
  dump
  read -r kx ky <<<"$(at aimKnob)"
  xdotool mousemove --window "$wid" "$(px "$kx")" "$(px "$ky")" mousedown 1
  xdotool mousemove_relative --sync -- "$step" 0
  sleep 0.2
  xdotool mouseup 1
  waitfor "Space's shooting after a drag of $step px" 30 firing_is true
done
xdotool keyup space
waitfor "the shooting to stop after Space" 30 firing_is false

# P, Enter, Enter: the first Enter shows the focus on Continue, the second
# presses it; the round goes on, nothing restarts it.
paused_is() { [ "$(field paused)" = "$1" ]; }
prompt_is() { [ "$(field quitPromptShown)" = "$1" ]; }
xdotool key p
waitfor "the pause menu" 30 paused_is true
xdotool key --delay 200 Return Return
waitfor "Continue to take the round up" 30 paused_is false
sleep 1.2
dump
scene_is level1 || fail "P, Enter, Enter left the round for $(field scene)"
# P closes the pause menu it opened.
xdotool key p
waitfor "the pause menu" 30 paused_is true
xdotool key p
waitfor "P to close the pause menu" 30 paused_is false
# Escape, Enter, Enter: the quit prompt's first focus is Close; the game goes on.
xdotool key Escape
waitfor "the quit prompt" 30 prompt_is true
xdotool key --delay 200 Return Return
waitfor "Close to shut the quit prompt" 30 prompt_is false
kill -0 "$pid" 2>/dev/null || fail "Escape, Enter, Enter ended the game"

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

# stands_still WHAT: waits until two dumps 1.5 s apart show the same time
# (left in `stood`).
stands_still() {
  stood=""
  for _ in $(seq 20); do
    dump
    t1=$(field time)
    sleep 1.5
    dump
    if [ "$(field time)" = "$t1" ]; then
      stood=$t1
      return 0
    fi
  done
  fail "the clock ran on while $1"
}
lines_before=$(wc -l <"$work/game.log")
xdotool windowunmap "$wid"
stands_still "the window was away"
xdotool windowmap "$wid"
timeout 20 xdotool windowfocus --sync "$wid" || xdotool windowfocus "$wid"
waitfor "the clock to go on" 30 time_past $((stood + 100))
since=$(tail -n +"$((lines_before + 1))" "$work/game.log")
grep -q "system event: applicationSuspend" <<<"$since" || fail "no suspend line printed"
grep -q "system event: applicationResume" <<<"$since" || fail "no resume line printed"

# A second game window opened over this one takes the focus: this one stands
# still behind it. With no window manager to hand the focus back once the
# second has gone, a click on this one takes it back, and it goes on.
SDL_AUDIODRIVER=dummy "$game" --data-dir "$work/second" --size 640x400 --run-for 4000 >/dev/null 2>&1 &
second=$!
stands_still "a second window was in front"
wait "$second" || fail "the second window did not end by itself"
dump
[ "$(field time)" = "$stood" ] || fail "the window went on before it had the focus again"
xdotool mousemove --window "$wid" 20 20 click 1
waitfor "the click to wake the window left behind" 30 time_past $((stood + 100))
kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true

# A first start plays the tour; its Skip button (under the tunnel, at the
# bottom's middle) leads to the menu, and the next start opens there.
SDL_AUDIODRIVER=dummy "$game" --data-dir "$work/first" --size 960x640 --dump-on-signal "$work/dump.json" \
  >"$work/game.log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Tunnel Gunner" | head -1)
[ -n "$wid" ] || fail "no window for the first start"
timeout 20 xdotool windowfocus --sync "$wid" || xdotool windowfocus "$wid"
waitfor "the tour" 60 scene_is Tour
waitfor "the tour's first panel" 30 time_past 3000
read -r skip_x skip_y <<<"$(at tourSkipButton)"
xdotool mousemove --window "$wid" "$(px "$skip_x")" "$(px "$skip_y")" click 1
waitfor "Skip to lead to the menu" 30 scene_is menu
kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
"$game" --headless --data-dir "$work/first" --dump 3000:"$work/next.json" >/dev/null
grep -q '"scene": "menu"' "$work/next.json" || fail "after Skip the next start did not open at the menu"
echo "window test: menu, Tab, level1, mixed input, pause and quit focus, resize, suspend and the tour's Skip all behaved"
