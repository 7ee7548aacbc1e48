#!/usr/bin/env bash
# Makes the MP3 fixtures of the play-length tests (run by hand; the files are
# committed). Needs sox, lame and ffmpeg (apt-get install sox lame ffmpeg).
#
# The music is 2 s of mono at 44100 Hz (88200 samples): 1 s of a quiet tone,
# then 1 s of noise, so that a VBR encoder changes its bitrate between them.
#   lame-vbr-2s.mp3        VBR with a Xing block and the encoder's delay and padding
#   lame-cbr-2s.mp3        CBR 64 kbps with an Info block and delay and padding
#   ffmpeg-vbr-2s.mp3      VBR written by the other encoder (its own tag name)
#   lame-vbr-22k-2s.mp3    MPEG-2 (22050 Hz) VBR with a Xing block
#   vbr-noheader-2s.mp3    the VBR stream of lame-vbr-2s.mp3 without its Xing frame
#   cbr-noheader-2s.mp3    the CBR stream of lame-cbr-2s.mp3 without its Info frame
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -r 44100 -n -c 1 -b 16 "$work/tone.wav" synth 44100s sine 330 vol 0.2
sox -r 44100 -n -c 1 -b 16 "$work/noise.wav" synth 44100s whitenoise vol 0.5
sox "$work/tone.wav" "$work/noise.wav" "$work/music.wav"
sox -r 22050 -n -c 1 -b 16 "$work/tone22.wav" synth 22050s sine 330 vol 0.2
sox -r 22050 -n -c 1 -b 16 "$work/noise22.wav" synth 22050s whitenoise vol 0.5
sox "$work/tone22.wav" "$work/noise22.wav" "$work/music22.wav"

lame --quiet --noreplaygain -V 6 "$work/music.wav" lame-vbr-2s.mp3
lame --quiet --noreplaygain -b 64 "$work/music.wav" lame-cbr-2s.mp3
lame --quiet --noreplaygain -V 6 "$work/music22.wav" lame-vbr-22k-2s.mp3
lame --quiet --noreplaygain -V 6 -t "$work/music.wav" vbr-noheader-2s.mp3
lame --quiet --noreplaygain -b 64 -t "$work/music.wav" cbr-noheader-2s.mp3
ffmpeg -loglevel error -y -i "$work/music.wav" -map_metadata -1 -c:a libmp3lame -q:a 6 \
  -id3v2_version 0 -write_id3v1 0 ffmpeg-vbr-2s.mp3
ls -l lame-*.mp3 ffmpeg-*.mp3 *-noheader-*.mp3
