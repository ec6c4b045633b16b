#!/bin/sh
# Draws the gallery's sample pictures (content/pictures/samples) from ffmpeg's generated
# sources, so that a player without pictures of their own can still pick one. Run by hand from
# the repository root; the outputs are committed.
set -eu
out=content/pictures/samples
mkdir -p "$out"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -i "mandelbrot=size=1200x900" -frames:v 1 -q:v 9 "$out/sample_mandelbrot.jpg"
ff -f lavfi -i "gradients=size=900x1200:c0=0x2e84e6:c1=0xf0a040:seed=7" -frames:v 1 -q:v 4 \
   "$out/sample_dusk.jpg"
ff -f lavfi -i "smptehdbars=size=1000x750" -frames:v 1 \
   "$out/sample_bars.png"
ff -f lavfi -i "testsrc2=size=1280x720" -frames:v 1 -q:v 4 "$out/sample_colours.jpg"
ls -l "$out"
