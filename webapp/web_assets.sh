#!/usr/bin/env bash
# web_assets.sh FROM TO: the desktop build's art and sounds made lighter for the download.
# TO.stamp is touched whenever the copy changes, so the game's data file is packed again.
# Images become palette PNGs (pngquant: same files, same sizes, about a third of the bytes)
# and WAV sounds are resampled to 22050 Hz. Only files newer than their copy are redone.
set -euo pipefail
from=$1 to=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$to"
changed=()
any=0
while IFS= read -r -d '' file; do
  rel=${file#"$from"/}
  out=$to/$rel
  [ "$out" -nt "$file" ] && continue
  mkdir -p "$(dirname "$out")"
  any=1
  case "$file" in
    *.wav) python3 "$here/shrink_sound.py" "$file" "$out" ;;
    *.png) cp "$file" "$out"; changed+=("$out") ;;
    *) cp "$file" "$out" ;;
  esac
done < <(find "$from" -type f -print0)
# Keeps an image as it is when quantizing would lose too much or would not save anything.
if [ ${#changed[@]} -gt 0 ]; then
  printf '%s\0' "${changed[@]}" |
    xargs -0 -P "${JOBS:-$(nproc)}" -n 4 pngquant --force --ext .png --skip-if-larger --quality 65-95 --speed 3 || true
  # pngquant leaves the copy's time alone when it skips a file; mark every copy as done.
  printf '%s\0' "${changed[@]}" | xargs -0 touch
fi
# Files gone from the desktop build go from the copy too.
while IFS= read -r -d '' out; do
  [ -e "$from/${out#"$to"/}" ] || { rm -f "$out"; any=1; }
done < <(find "$to" -type f -print0)
[ "$any" -eq 0 ] && [ -e "$to.stamp" ] || touch "$to.stamp"
