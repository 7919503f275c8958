#!/usr/bin/env bash
# The program's own CPU while it sits idle with a 4000 x 3000 image in a 1920 x 1080 canvas, at
# each zoom, the marquee ticking every 100 ms: user + system time over a span of wall time.
# Usage: bench/idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-20}
work=$(mktemp -d)
trap 'kill $program $server 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

convert -size 4000x3000 plasma:fractal -type TrueColor "BMP3:$work/idle.bmp"
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 2000x1200x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
read -r -u "$fd" number
export DISPLAY=":$number" XDG_CONFIG_HOME="$work/config"

window_of() { xdotool search --sync --onlyvisible --pid "$program" --name "$1" 2>/dev/null | head -1; }
(cd "$build" && exec ./lumatrove "$work/idle.bmp") &
program=$!
splash=$(window_of 'Lumatrove')
xdotool key --window "$splash" Return
sleep 2
main=$(window_of 'idle.bmp')
xdotool windowsize "$main" 1920 1110 windowfocus --sync "$main"
ticks() { awk '{ print $14 + $15 }' "/proc/$program/stat"; }
hz=$(getconf CLK_TCK)
for zoom in 100 200 50; do
  case $zoom in 50) item=0 ;; 100) item=1 ;; 200) item=2 ;; esac
  xdotool key --window "$main" alt+z
  sleep 0.3
  for ((i = 0; i < item; ++i)); do xdotool key Down; done
  xdotool key Return
  sleep 2
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v z="$zoom" \
    'BEGIN { printf "idle at %d %%: %.2f %% of a core\n", z, 100 * t / hz / s }'
done
