#!/bin/sh
# Draws the game's videos, their covers and the video test fixtures from ffmpeg's generated
# sources (test patterns, colour fields and sine tones), so that every byte in content/media
# is ours. Run by hand from the repository root after changing a recipe; the outputs are
# committed, the build does not run ffmpeg.
#
#   tools/videos/make_videos.sh
#
# H.264 (yuv420p, baseline-friendly settings) with AAC stereo tones, ".mp4" with the index at
# the front so that playback can start before the file is read to its end.
set -eu

out=content/media
covers=content/pictures/memories
fixtures=tests/video/fixtures
mkdir -p "$out" "$covers" "$fixtures"

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# video NAME SIZE RATE SECONDS PATTERN TONE_HZ: a test pattern with a moving counter and a tone.
video() {
    name=$1 size=$2 rate=$3 secs=$4 pattern=$5 tone=$6
    ff -f lavfi -i "$pattern=size=$size:rate=$rate:duration=$secs" \
       -f lavfi -i "sine=frequency=$tone:sample_rate=44100:duration=$secs" \
       -vf "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf:text='$name %{pts\\:hms}':x=(w-tw)/2:y=h-th-20:fontsize=h/14:fontcolor=white:box=1:boxcolor=black@0.5" \
       -c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -g "$rate" \
       -c:a aac -b:a 48k -ac 2 -shortest -movflags +faststart "$out/$name.mp4"
}

video IntroLong 360x640 24 12 testsrc2 330
video IntroShort 360x640 24 4 testsrc2 440
video Memory01 640x480 24 6 smptebars 262
video Memory02 640x320 24 6 testsrc 392
video Memory03 640x360 24 5 rgbtestsrc 523
# The story's two endings: the credits (portrait) and the bad end.
video Credits 360x640 24 8 testsrc2 294
video BadEnd 360x640 24 4 rgbtestsrc 196

# The card video has no sound: it follows the game clock.
ff -f lavfi -i "mandelbrot=size=480x270:rate=24" -t 3 \
   -c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -g 24 -movflags +faststart \
   "$out/ARCard01.mp4"

for m in Memory01 Memory02 Memory03; do
    ff -ss 1 -i "$out/$m.mp4" -frames:v 1 -vf scale=320:-2 "$covers/$m.png"
done

# Fixtures for the player's tests: one second at 10 frames per second, red for 0.3 s, green
# for 0.3 s, blue for 0.4 s, with a tone; the same without sound; a file cut before its index;
# a file whose picture data is overwritten; text that is no video at all.
ff -f lavfi -i "color=c=red:size=64x48:rate=10:duration=0.3" \
   -f lavfi -i "color=c=lime:size=64x48:rate=10:duration=0.3" \
   -f lavfi -i "color=c=blue:size=64x48:rate=10:duration=0.4" \
   -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" \
   -filter_complex "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]" -map "[v]" -map 3:a \
   -c:v libx264 -preset veryslow -crf 20 -pix_fmt yuv420p -g 10 -c:a aac -b:a 32k \
   -movflags +faststart "$fixtures/colours.mp4"
ff -i "$fixtures/colours.mp4" -an -c:v copy -movflags +faststart "$fixtures/colours_silent.mp4"
# Without faststart the index comes last; cutting the file loses it.
ff -i "$fixtures/colours.mp4" -c copy "$fixtures/tmp_index_last.mp4"
head -c 1500 "$fixtures/tmp_index_last.mp4" >"$fixtures/truncated.mp4"
rm "$fixtures/tmp_index_last.mp4"
# The container stays intact, the coded pictures after the first kilobyte are noise.
cp "$fixtures/colours_silent.mp4" "$fixtures/damaged.mp4"
size=$(stat -c %s "$fixtures/damaged.mp4")
dd if=/dev/urandom of="$fixtures/damaged.mp4" bs=1 seek=$((size - size / 2)) \
   count=$((size / 2 - 16)) conv=notrunc status=none
printf 'this is not a video\n' >"$fixtures/garbage.mp4"

# The benchmarks' 720p picture: two seconds of a busy test pattern, no sound.
mkdir -p bench/fixtures
ff -f lavfi -i "testsrc2=size=1280x720:rate=24:duration=2" -c:v libx264 -preset veryslow \
   -crf 32 -pix_fmt yuv420p -g 24 -movflags +faststart bench/fixtures/video720.mp4

ls -l "$out" "$covers" "$fixtures" bench/fixtures

# The camera stand-in's fixture: a 1600x1200 camera (larger than the game keeps a picture),
# 10 frames per second, red for 0.5 s then blue for 0.5 s, no sound.
mkdir -p tests/camera/fixtures
ff -f lavfi -i "color=c=red:size=1600x1200:rate=10:duration=0.5" \
   -f lavfi -i "color=c=blue:size=1600x1200:rate=10:duration=0.5" \
   -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0[v]" -map "[v]" \
   -c:v libx264 -preset veryslow -crf 30 -pix_fmt yuv420p -g 10 -movflags +faststart \
   tests/camera/fixtures/camera1600.mp4
