#!/bin/sh
# Draws the port's resource pictures with ImageMagick (Debian's imagemagick). The files are
# committed; run this only to make them again. The simulated platform copies them into its
# resource folder "/User/Br/Rsrc/".
set -eu
out=$(dirname "$0")/pictures
mkdir -p "$out"
cd "$out"
grey="rgb(85,85,85)"
draw() {
    name=$1
    size=$2
    shift 2
    convert -size "$size" xc:none "$@" -strip -define png:exclude-chunks=date,time "png32:$name"
}
draw qvb_checkbox_off.png 13x13 -fill white -stroke "$grey" -draw "rectangle 0,0 12,12"
draw qvb_checkbox_on.png 13x13 -fill white -stroke "$grey" -draw "rectangle 0,0 12,12" \
    -fill none -stroke black -strokewidth 2 -draw "polyline 3,6 5,9 10,3"
draw qvb_radiobutton_off.png 13x13 -fill white -stroke "$grey" -draw "circle 6,6 6,0"
draw qvb_radiobutton_on.png 13x13 -fill white -stroke "$grey" -draw "circle 6,6 6,0" \
    -fill black -stroke none -draw "circle 6,6 6,3"
draw qvb_arrow_cursor.png 24x24 -fill black -stroke white -draw "polygon 23,23 23,8 19,12 14,6 12,8 17,14 8,23"
draw qvb_ibeam_cursor.png 24x24 -fill black -stroke white -draw "rectangle 15,4 17,20" \
    -draw "rectangle 12,3 20,5" -draw "rectangle 12,19 20,21"
draw qvb_hand_cursor.png 24x24 -fill black -stroke white -draw "polygon 12,4 15,4 15,11 21,12 22,22 10,22 6,15 8,13 12,16"
# The missing plug-in: a grey puzzle piece (knobs up and right, a notch left) in a frame.
draw qvb_missing_flash.png 32x32 -fill "rgb(236,236,236)" -stroke "$grey" -draw "rectangle 0,0 31,31" \
    -stroke none -fill "rgb(140,140,140)" -draw "rectangle 8,12 22,25" -draw "circle 15,10 15,6" \
    -draw "circle 24,18 27,18" -fill "rgb(236,236,236)" -draw "circle 8,18 11,18"
