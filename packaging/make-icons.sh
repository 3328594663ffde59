#!/usr/bin/env bash
# Redraws the PNG icons from packaging/songrack.svg (run after changing the
# drawing, then commit the PNGs). Needs rsvg-convert (Debian: librsvg2-bin);
# building and installing Songrack do not: the PNGs are kept in the tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 32 48 64 128; do
  rsvg-convert --width "$size" --height "$size" "$here/songrack.svg" -o "$here/icons/songrack-$size.png"
done
