#!/usr/bin/env bash
# Plays a walk script with real mouse input in the real window: starts the
# window build on the X display this runs under (xvfb-run), finds its window
# and turns each script line into X pointer events with xdotool at the
# script's pace (a "wait N" is N/60 s). The window is 640 x 960 pixels, so a
# design point (x, y) is the pixel (2x, 960 - 2y).
#
#   mouse-visit.sh PLAY_EXE SCRIPT LOG
set -u
play="$1"; script="$2"; log="$3"
"$play" --width 640 --height 960 --mute --exit-answer no >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name "Pretend Hospital" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "mouse-visit: no window" >>"$log"; exit 1; }
sleep 0.5
px() { awk -v v="$1" 'BEGIN { printf "%d", v * 2 }'; }
py() { awk -v v="$1" 'BEGIN { printf "%d", 960 - v * 2 }'; }
at() { xdotool mousemove --window "$window" "$(px "$1")" "$(py "$2")"; }
while read -r verb a b _; do
  case "$verb" in
    ""|\#*) ;;
    tap) at "$a" "$b"; xdotool mousedown 1; sleep 0.034; xdotool mouseup 1; sleep 0.017 ;;
    down) at "$a" "$b"; xdotool mousedown 1; sleep 0.017 ;;
    move) at "$a" "$b"; sleep 0.017 ;;
    up) at "$a" "$b"; xdotool mouseup 1; sleep 0.017 ;;
    wait) sleep "$(awk -v n="$a" 'BEGIN { printf "%.3f", n / 60 }')" ;;
    key) [ "$a" = back ] && xdotool key --window "$window" Escape; sleep 0.017 ;;
    shot|tilt) sleep 0.017 ;;
  esac
done <"$script"
sleep 1
