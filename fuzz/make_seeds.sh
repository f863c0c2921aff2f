#!/usr/bin/env bash
# Writes seed inputs for the audio fuzz targets into OUT/NAME/, one folder per
# target: short files that sox makes in every encoding the readers take, and
# what the project's own writer makes (WRITER is the fuzz_seed_writer built
# with the fuzz targets). scripts/fuzz.sh runs it; nothing here is committed.
# Usage: fuzz/make_seeds.sh OUT WRITER
set -euo pipefail
out=$1
writer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"/{wav_reader,aiff_reader,adpcm,compressed_readers}

# tone FILE CHANNELS SECONDS [sox output options...]: a short sine at 8 kHz.
tone() {
  local file=$1 channels=$2 seconds=$3
  shift 3
  sox -q -n -r 8000 -c "$channels" "$@" "$file" synth "$seconds" sine 440
}

wav=$out/wav_reader
tone "$wav/u8_mono.wav" 1 0.02 -b 8
tone "$wav/s16_stereo.wav" 2 0.02 -b 16
tone "$wav/s24_mono.wav" 1 0.02 -b 24
tone "$wav/s32_stereo.wav" 2 0.02 -b 32 -e signed-integer
tone "$wav/f32_mono.wav" 1 0.02 -b 32 -e floating-point
tone "$wav/f64_stereo.wav" 2 0.02 -b 64 -e floating-point
tone "$wav/s24_three_channels.wav" 3 0.02 -b 24 # the extensible layout
tone "$work/ima.wav" 1 0.1 -e ima-adpcm
tone "$work/ms.wav" 2 0.1 -e ms-adpcm
cp "$work/ima.wav" "$wav/ima_adpcm.wav"
cp "$work/ms.wav" "$wav/ms_adpcm.wav"

aiff=$out/aiff_reader
tone "$aiff/s8_mono.aiff" 1 0.02 -b 8
tone "$aiff/s16_stereo.aiff" 2 0.02 -b 16
tone "$aiff/s24_mono.aiff" 1 0.02 -b 24
tone "$aiff/f32_mono.aifc" 1 0.02 -b 32 -e floating-point
tone "$aiff/s16_stereo.aifc" 2 0.02 -b 16

# The first byte picks the decoder: 0 FLAC, 2 Ogg Vorbis (sox writes no MP3).
tone "$work/tone.flac" 2 0.05 -b 16
tone "$work/tone.ogg" 1 0.05
{ printf '\000'; cat "$work/tone.flac"; } >"$out/compressed_readers/flac"
{ printf '\002'; cat "$work/tone.ogg"; } >"$out/compressed_readers/vorbis"

"$writer" "$out" "$work"
