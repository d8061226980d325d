#!/usr/bin/env bash
# Draws the program's images with ImageMagick's `convert`. Run it by hand after changing a drawing and commit
# what it writes; the build only compiles the committed files into the resource bundles.
#
# Every icon is drawn flat on a 128 x 128 unit canvas and scaled down to 32 x 32 pixels, so that strokes and
# margins come out the same in all of them. Colours come from one small palette.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
toolkit=$here/images/toolkit
plexa=$here/images/plexa
mkdir -p "$toolkit" "$plexa"

red='#D83B3B'
red_dark='#A82828'
amber='#F2A20C'
blue='#2C7BD6'
blue_dark='#1F5FA8'
green='#2E9E4F'
purple='#7E57C2'
gray='#7A8793'
gray_light='#DDE3E8'
ink='#2F3A44'
gold='#F4B400'
orange='#E67E22'
copper='#D98A2B'
copper_dark='#9C5A14'
folder='#EDBB4A'
folder_dark='#C8962A'

# Written files carry no time stamps, so that an unchanged drawing gives an unchanged file.
png_options=(-strip -define png:exclude-chunks=date,time)

# icon FILE MVG [extra convert options...]: the drawing as a 32 x 32 RGBA PNG.
icon() {
    local file=$1 mvg=$2
    shift 2
    convert -size 128x128 xc:none -draw "$mvg" "$@" -resize 32x32 "${png_options[@]}" "PNG32:$file"
}

# star_points CX CY OUTER INNER: the ten corners of a five-pointed star with its top point up.
star_points() {
    awk -v cx="$1" -v cy="$2" -v ro="$3" -v ri="$4" 'BEGIN {
        pi = atan2(0, -1)
        for (i = 0; i < 10; i++) {
            r = (i % 2 == 0) ? ro : ri
            a = -pi / 2 + i * pi / 5
            printf "%.2f,%.2f ", cx + r * cos(a), cy + r * sin(a)
        }
    }'
}

# Shapes shared by several icons.
disc() { echo "fill $1 stroke none circle 64,64 64,8"; }
white_cross="stroke white stroke-width 14 stroke-linecap round line 42,42 86,86 line 86,42 42,86"
white_plus="stroke white stroke-width 14 stroke-linecap round line 64,34 64,94 line 34,64 94,64"
tray="fill none stroke $ink stroke-width 12 stroke-linejoin round stroke-linecap round
      polyline 16,76 16,112 112,112 112,76"

# --- The toolkit's images -------------------------------------------------------------------------------------

icon "$toolkit/error.png" "$(disc "$red") $white_cross"

icon "$toolkit/warning.png" "
    fill $amber stroke $amber stroke-width 12 stroke-linejoin round polygon 64,12 118,112 10,112
    fill $ink stroke none roundrectangle 57,42 71,86 7,7 circle 64,100 64,92"

icon "$toolkit/info.png" "$(disc "$blue")
    fill white stroke none circle 64,36 64,26 roundrectangle 56,52 72,102 4,4"

icon "$toolkit/task.png" "
    fill white stroke $ink stroke-width 8 roundrectangle 22,16 106,120 10,10
    fill $gray stroke none roundrectangle 44,6 84,28 6,6
    fill none stroke $purple stroke-width 14 stroke-linecap round stroke-linejoin round
    polyline 40,72 58,90 90,52"

# A wrench: a round head with an open jaw on a straight handle, turned to point up and right.
icon "$toolkit/fix.png" "
    translate 64,64 rotate -45
    fill $gray stroke none roundrectangle -58,-9 14,9 9,9
    path 'M 54,-10 A 26,26 0 1,0 54,10 L 38,10 L 38,-10 Z'"

icon "$toolkit/import.png" "$tray
    stroke $green stroke-width 14 stroke-linecap round line 64,10 64,64
    fill $green stroke $green stroke-width 6 stroke-linejoin round polygon 38,58 90,58 64,90"

icon "$toolkit/export.png" "$tray
    stroke $blue stroke-width 14 stroke-linecap round line 64,94 64,40
    fill $blue stroke $blue stroke-width 6 stroke-linejoin round polygon 38,42 90,42 64,10"

page="fill white stroke $gray stroke-width 6 stroke-linejoin round polygon 24,8 80,8 104,32 104,120 24,120
      fill $gray_light polyline 80,8 80,32 104,32"
icon "$toolkit/new.png" "$page
    fill $green stroke none circle 92,94 92,66
    stroke white stroke-width 10 stroke-linecap round line 92,80 92,108 line 78,94 106,94"

icon "$toolkit/open.png" "
    fill $folder_dark stroke none polygon 8,26 48,26 58,38 110,38 110,108 8,108
    fill $folder stroke $folder stroke-width 4 stroke-linejoin round polygon 24,56 124,56 110,110 8,110"

icon "$toolkit/save.png" "
    fill $blue stroke none roundrectangle 12,12 116,116 12,12
    fill $gray_light rectangle 36,12 92,48
    fill $blue rectangle 74,20 84,40
    fill white roundrectangle 28,66 100,116 4,4
    stroke $gray stroke-width 5 line 40,82 88,82 line 40,98 88,98"

icon "$toolkit/clear.png" "$(disc "$gray") $white_cross"

icon "$toolkit/ellipsis.png" "
    fill $ink stroke none circle 26,64 26,52 circle 64,64 64,52 circle 102,64 102,52"

icon "$toolkit/valid.png" "$(disc "$green")
    fill none stroke white stroke-width 14 stroke-linecap round stroke-linejoin round
    polyline 36,66 56,86 94,44"

icon "$toolkit/preferred.png" "
    fill $gold stroke $gold stroke-width 6 stroke-linejoin round polygon $(star_points 64 68 60 25)"

icon "$toolkit/constrained.png" "$(disc "$orange")
    fill white stroke none roundrectangle 32,56 96,72 8,8"

# --- The tool's images ----------------------------------------------------------------------------------------

icon "$plexa/help.png" "$(disc "$blue")" \
    -font DejaVu-Sans-Bold -pointsize 88 -fill white -gravity center -annotate +0+2 '?'

icon "$plexa/lock.png" "
    fill none stroke $gray stroke-width 14 path 'M 40,62 L 40,42 A 24,24 0 0,1 88,42 L 88,62'
    fill $gold stroke none roundrectangle 22,56 106,120 12,12
    fill $ink circle 64,82 64,72 roundrectangle 59,82 69,104 3,3"

# Touch widgets: the sensing electrodes in copper, as they look on a board.
icon "$plexa/Button.png" "
    fill none stroke $copper stroke-width 10 circle 64,64 64,12
    fill $copper stroke none circle 64,64 64,32"

linear=""
for x in 9 32 55 78 101; do linear+=" roundrectangle $x,40 $((x + 18)),88 4,4"; done
icon "$plexa/LinearSlider.png" "fill $copper stroke none $linear"

# One ring segment, repeated every 45 degrees.
segment="path 'M 51.06,-17.58 A 54,54 0 0,1 51.06,17.58 L 28.37,9.77 A 30,30 0 0,0 28.37,-9.77 Z'"
radial=""
for angle in 0 45 90 135 180 225 270 315; do
    radial+=" push graphic-context translate 64,64 rotate $angle $segment pop graphic-context"
done
icon "$plexa/RadialSlider.png" "fill $copper stroke none $radial"

matrix=""
for y in 26 64 102; do
    for x in 26 64 102; do matrix+=" circle $x,$y $x,$((y - 15))"; done
done
icon "$plexa/MatrixButtons.png" "fill $copper stroke none $matrix"

# Interleaved diamonds: column electrodes and row electrodes in two shades.
columns="" rows=""
for j in 0 1 2 3; do
    for i in 0 1 2 3; do
        cx=$((22 + 28 * i)) cy=$((22 + 28 * j))
        diamond=" polygon $cx,$((cy - 14)) $((cx + 14)),$cy $cx,$((cy + 14)) $((cx - 14)),$cy"
        if (((i + j) % 2 == 0)); then columns+=$diamond; else rows+=$diamond; fi
    done
done
icon "$plexa/Touchpad.png" "fill $copper stroke none $columns fill $copper_dark $rows"

icon "$plexa/Proximity.png" "
    fill $copper stroke none circle 64,104 64,92
    fill none stroke $copper stroke-width 10 stroke-linecap round
    path 'M 44.20,80.20 A 28,28 0 0,1 83.80,80.20'
    path 'M 27.23,63.23 A 52,52 0 0,1 100.77,63.23'
    path 'M 10.26,46.26 A 76,76 0 0,1 117.74,46.26'"

icon "$plexa/AddWidget.png" "$(disc "$green") $white_plus"

arrow_up="polygon 64,10 114,60 84,60 84,116 44,116 44,60 14,60"
icon "$plexa/MoveUp.png" "fill $blue stroke $blue stroke-width 6 stroke-linejoin round $arrow_up"
icon "$plexa/MoveDown.png" "fill $blue stroke $blue stroke-width 6 stroke-linejoin round
    translate 0,128 scale 1,-1 $arrow_up"

icon "$plexa/Delete.png" "
    fill none stroke $red_dark stroke-width 8 roundrectangle 48,8 80,26 6,6
    fill $red_dark stroke none roundrectangle 14,20 114,36 6,6
    fill $red polygon 24,42 104,42 96,120 32,120
    stroke white stroke-width 7 stroke-linecap round line 48,56 50,106 line 64,56 64,106 line 80,56 78,106"

# The application icon: a touch ripple on a blue tile, in several sizes inside one Windows icon file.
app_icon=$(mktemp --suffix=.png)
trap 'rm -f "$app_icon"' EXIT
convert -size 256x256 xc:none -draw "
    fill $blue_dark stroke none roundrectangle 8,8 248,248 48,48
    fill none stroke-width 16 stroke '#FFFFFF73' circle 128,128 128,32 stroke '#FFFFFFBF' circle 128,128 128,64
    fill white stroke none circle 128,128 128,98" "${png_options[@]}" "PNG32:$app_icon"
convert "$app_icon" -define icon:auto-resize=256,64,48,32,24,16 "$plexa/plexa.ico"

# The maker's logo for the register-map report: a ripple mark and the name, on white.
convert -size 800x240 xc:white -draw "
    fill $blue_dark stroke none circle 120,120 120,96
    fill none stroke $blue_dark stroke-width 14 circle 120,120 120,56
    stroke $blue circle 120,120 120,20" \
    -font DejaVu-Sans-Bold -pointsize 112 -fill "$blue_dark" -annotate +250+140 'VARNEL' \
    -font DejaVu-Sans -pointsize 34 -kerning 10 -fill "$ink" -annotate +254+196 'SEMICONDUCTOR' \
    -resize 400x120 -strip -quality 92 "$plexa/VarnelLogo.jpg"
