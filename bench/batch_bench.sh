#!/usr/bin/env bash
# The batch mode's rate over 64 files of 2000 x 1500 with greyscale and blur, against the same work
# as one process per file, as many at once as there are cores (xargs -P, the machine's own ceiling),
# and against ImageMagick's mogrify with its threads doing a greyscale and a 3 x 3 blur. Each of the
# three runs by turns, ROUNDS times; the medians are reported.
# Usage: bench/batch_bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail
program=$(cd "$1" && pwd)/lumatrove
rounds=${2:-5}
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 2000x1500 plasma:fractal -type TrueColor "BMP3:$work/seed.bmp"
mkdir "$work/in"
for i in $(seq -w 1 64); do cp "$work/seed.bmp" "$work/in/photo$i.bmp"; done
files=("$work"/in/*.bmp)

seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N); awk "BEGIN { print $end - $start }"; }
fresh() { rm -rf "$work/out"; mkdir "$work/out"; }
batch() { fresh; "$program" --apply greyscale,blur -o "$work/out" "${files[@]}"; }
per_file() {
  fresh
  printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$cores" "$program" --apply greyscale,blur -o "$work/out"
}
magick() { fresh; mogrify -path "$work/out" -colorspace Gray -convolve 1,1,1,1,1,1,1,1,1 -type TrueColor "${files[@]}"; }

declare -A times
for round in $(seq 1 "$rounds"); do
  for way in batch per_file magick; do times[$way]+="$(seconds "$way") "; done
done
median() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
b=$(median "${times[batch]}"); x=$(median "${times[per_file]}"); m=$(median "${times[magick]}")
rate() { awk "BEGIN { printf \"%.1f\", 64 / $1 }"; }
echo "64 files of 2000 x 1500, greyscale and blur, $cores cores, median of $rounds rounds:"
printf '  lumatrove --apply (one run)        %6.2f s  %6s files/s\n' "$b" "$(rate "$b")"
printf '  xargs -P %-2s, one run per file     %6.2f s  %6s files/s\n' "$cores" "$x" "$(rate "$x")"
printf '  mogrify (its threads)              %6.2f s  %6s files/s\n' "$m" "$(rate "$m")"
printf '  rate against xargs -P: %.2f (budget at least 0.9); against mogrify: %.2f (budget above 1)\n' \
  "$(awk "BEGIN { print $x / $b }")" "$(awk "BEGIN { print $m / $b }")"
