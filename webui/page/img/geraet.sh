#!/usr/bin/env bash
# Renders the device picture from its drawing: lossless WebP with alpha, 1320 x 1751.
# Needs Debian's librsvg2-bin (rsvg-convert) and webp (cwebp); the result is committed.
set -euo pipefail
hier="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
rsvg-convert --width 1320 --height 1751 --format png --output "$tmp/geraet.png" "$hier/geraet.svg"
cwebp -quiet -lossless -exact -z 9 -metadata none "$tmp/geraet.png" -o "$hier/geraet.webp"
