#!/bin/sh
# Draws simple stand-in pictures for the level dialogs (target background and marks, music
# and sound switches, gem pack) until the art is drawn. Each has the size the dialog layouts are built for.
# Run by hand from the repository root (needs ImageMagick's convert): tools/art/make_dialog_placeholders.sh
set -e
cd assets/newUI
mk() { # file size fill outline
    w=${2%x*}; h=${2#*x}
    convert -size "$2" xc:none -fill "$3" -stroke "$4" -strokewidth 4 \
        -draw "roundrectangle 2,2,$((w - 3)),$((h - 3)),12,12" "PNG32:$1"
}
mk target_bg.png 90x110 "#ffffff40" "#80c0e0"
mk target_done.png 32x32 "#20a040" "#0a5020"
mk target_cross.png 32x32 "#d03020" "#601010"
mk music_on.png 64x64 "#40a0e0" "#104070"
mk music_off.png 64x64 "#808080" "#404040"
mk sound_on.png 64x64 "#40a0e0" "#104070"
mk sound_off.png 64x64 "#808080" "#404040"
mk gem_pack.png 120x120 "#30c0c0" "#106060"
