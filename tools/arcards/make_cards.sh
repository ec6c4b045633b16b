#!/bin/sh
# Draws the AR cards (target pictures, printable pages, picture hints) with ghostline-arcards
# and the cards' videos from ffmpeg's generated sources. Run by hand from the repository root
# after a build; the outputs are committed.
#
#   tools/arcards/make_cards.sh [BUILD_DIR]
set -eu
build=${1:-build/release}
"$build/tools/arcards/ghostline-arcards" content

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
# The full-page video of Card02Tape: a test pattern with its name and a tone.
ff -f lavfi -i "testsrc2=size=360x640:rate=24:duration=4" \
   -f lavfi -i "sine=frequency=349:sample_rate=44100:duration=4" \
   -vf "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf:text='Card02Tape %{pts\\:hms}':x=(w-tw)/2:y=h-th-20:fontsize=h/18:fontcolor=white:box=1:boxcolor=black@0.5" \
   -c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -g 24 \
   -c:a aac -b:a 48k -ac 2 -shortest -movflags +faststart content/media/Card02Tape_AR.mp4
# The video drawn on Card03Mirror, card-shaped and silent (it follows the game clock).
ff -f lavfi -i "mandelbrot=size=240x336:rate=24" -t 4 \
   -c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -g 24 -movflags +faststart \
   content/media/Card03Mirror_AR.mp4
# The window test's camera: two cards moving over a grainy wall, Card01Locker upright on the
# left, Card03Mirror tilted on the right.
ff -f lavfi -i "color=c=0x5a6068:size=640x480:rate=30:duration=6" \
   -loop 1 -i content/ar/cards/Card01Locker.png -loop 1 -i content/ar/cards/Card03Mirror.png \
   -filter_complex "[0]null[bg];[1]scale=180:-1[a];[2]scale=190:-1,pad=iw+40:ih+40:20:20:color=0x5a6068,perspective=x0=30:y0=10:x1=W-10:y1=0:x2=20:y2=H-10:x3=W:y3=H[b];[bg][a]overlay=x='40+20*sin(t*1.5)':y='100+10*cos(t)'[ab];[ab][b]overlay=x='360+40*sin(t*2)':y='90+15*sin(t*1.3)':shortest=1" \
   -t 6 -c:v libx264 -preset veryslow -crf 30 -pix_fmt yuv420p -g 30 -movflags +faststart \
   tests/media/fixtures/ar_camera.mp4
