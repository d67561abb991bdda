#!/usr/bin/env bash
# A round played in the real window with real X input, recorded, then played
# back headless: the replay must reach the very outcome the window reached.
#   xvfb-run -a tests/window_replay_check.sh GAME WORKDIR
# The round is entered from the menu, played with held keys, a mouse drag on
# the knob and a resize; the window ends itself at 45 s of game time. Every
# wait polls with a generous timeout, so a loaded machine only makes it slower.
set -euo pipefail
game=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

# The windows exit on their own here; under the sanitizer build their leak check runs as the
# headless runs' does (tests/leaks.supp says what of the GL driver's is kept from it, and how).
window_env=(SDL_AUDIODRIVER=dummy)

# A save that has seen a battle level, so the poster leads to the menu.
"$game" --headless --start-scene level1 --run-for 500 --data-dir "$work/save" >/dev/null

env "${window_env[@]}" "$game" --data-dir "$work/save" --size 960x640 --dump-on-signal "$work/dump.json" \
  --record "$work/window.replay" --run-for 45000 >"$work/game.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; true' EXIT

check="window replay test"
# shellcheck source=window_dumps.sh
source "$(dirname "$0")/window_dumps.sh"

wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Tunnel Gunner" | head -1)
[ -n "$wid" ] || fail "no window"
timeout 20 xdotool windowfocus --sync "$wid" || xdotool windowfocus "$wid"

waitfor "the menu" 60 scene_is menu
xdotool key --delay 150 Return
xdotool key --delay 150 Return
waitfor "level1" 60 scene_is level1
start=$(field time)
waitfor "the round's start" 60 time_past $((start + 4500))

# Fire, and sweep the aim with the keys.
xdotool keydown space
xdotool keydown Left
sleep 0.6
xdotool keyup Left
sleep 3
xdotool keydown Right
sleep 1
xdotool keyup Right
sleep 2
xdotool keyup space

# The mouse drags the knob (960 x 640 pixels: two pixels a content unit).
dump
read -r kx ky <<<"$(at aimKnob)"
px=$(awk -v x="$kx" 'BEGIN { printf "%d", x * 2 }')
py=$(awk -v y="$ky" 'BEGIN { printf "%d", y * 2 }')
xdotool mousemove --window "$wid" "$px" "$py"
xdotool mousedown 1
for step in $(seq 1 20); do
  xdotool mousemove --window "$wid" $((px - step * 6)) "$py"
  sleep 0.03
done
xdotool mouseup 1
xdotool keydown space
sleep 2
xdotool windowsize "$wid" 1200 500
sleep 2
xdotool keyup space

# The window ends at 45 s of game time and writes the replay.
ends_within 300 || fail "the window did not end"
wait "$pid" || fail "the window failed"
trap - EXIT
[ -s "$work/window.replay" ] || fail "no replay written"
grep -q '^start [0-9]* frame$' "$work/window.replay" || fail "the round did not start inside a frame"
grep -q ' touch moved ' "$work/window.replay" || fail "no mouse drag recorded"
grep -q ' resize 1200 500$' "$work/window.replay" || fail "no resize recorded"
grep -q ' key space down$' "$work/window.replay" || fail "no key recorded"

result=$("$game" --headless --replay "$work/window.replay" 2>&1) || fail "the replay went otherwise: $(tail -1 <<<"$result")"
echo "replayed: $(tail -1 <<<"$result")"

# Watching it in the window: 4x runs faster than 1x, Space pauses, Escape leaves.
env "${window_env[@]}" "$game" --replay "$work/window.replay" --dump-on-signal "$work/dump.json" \
  >"$work/watch.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; true' EXIT
wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Tunnel Gunner - replay" | head -1)
[ -n "$wid" ] || fail "no replay window"
timeout 20 xdotool windowfocus --sync "$wid" || xdotool windowfocus "$wid"
waitfor "the replayed round" 60 scene_is level1
# Game time gone by over 2 s of wall time.
progress() {
  dump
  local t0
  t0=$(field time)
  sleep 2
  dump
  echo $(($(field time) - t0))
}
# The title says it is a replay, at what speed, and the keys.
title() { xdotool getwindowname "$wid"; }
title_says() { grep -q -- "$1" <<<"$(title)" || fail "the replay window's title is '$(title)', not saying '$1'"; }
title_says "replay at 1x - Space: pause, 1/2/4: speed, Escape: close"
one=$(progress)
xdotool key 4
four=$(progress)
[ "$four" -gt $((one * 2)) ] || fail "4x ran $four ms in 2 s, 1x $one ms"
title_says "replay at 4x"
xdotool key space
sleep 0.5
[ "$(progress)" = 0 ] || fail "the paused replay went on"
title_says "replay at 4x, paused"
xdotool key Escape
ends_within 60 || fail "Escape did not leave the replay"
wait "$pid" || fail "the replay window failed"
trap - EXIT
echo "watched: 1x $one ms, 4x $four ms in 2 s"
