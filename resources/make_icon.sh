#!/bin/sh
# Draws the program icon MAINICON: a phone handset in front of a map pin,
# 32 x 32, 24-bit colour (no alpha channel). Needs ImageMagick.
set -eu
cd "$(dirname "$0")"
convert -size 32x32 xc:'#2f6fb3' \
  -fill '#e9f1fa' -stroke '#1b3f66' -strokewidth 1 \
  -draw 'roundrectangle 9,3 22,28 2,2' \
  -fill '#9cc7ef' -stroke none -draw 'rectangle 11,6 20,21' \
  -fill '#1b3f66' -draw 'circle 15.5,25 15.5,26.3' \
  -fill '#e2412f' -stroke '#7a1a10' -strokewidth 1 \
  -draw 'circle 19,11 19,16' \
  -draw 'polygon 15,13 23,13 19,21' \
  -stroke none -fill '#ffffff' -draw 'circle 19,11 19,13' \
  -alpha off -type TrueColor -define png:color-type=2 PNG24:MAINICON.png
