#!/bin/sh
# Draws the launcher's picture, resources/Splash.jpg. Run it again after
# changing the artwork and commit both; the build only embeds the JPEG.
#
# The window shows the top-left 492x473 pixels. The buttons sit on the band
# across y=386..411 and the close box at the top right, so both stay plain.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/Splash.jpg"}
fonts=/usr/share/fonts/truetype/liberation
serif_bold=$fonts/LiberationSerif-Bold.ttf
sans=$fonts/LiberationSans-Regular.ttf
sans_bold=$fonts/LiberationSans-Bold.ttf

name_x=34
name_size=68
# The figure follows the name at the name's own width, whatever the font does.
name_w=$(convert -font "$serif_bold" -pointsize $name_size label:Velmora -format %w info:)
five_x=$((name_x + name_w + 12))

# The grain is seeded so that the same script always gives the same file.
convert -seed 5 -size 495x500 \
  \( gradient:'#f7f4ee-#d6e2ea' \) \
  \( -size 495x500 xc:none \
     -fill 'rgba(88,140,176,0.22)'  -draw 'circle 400,250 400,92' \
     -fill 'rgba(120,178,164,0.22)' -draw 'circle 318,300 318,178' \
     -fill 'rgba(64,108,150,0.16)'  -draw 'circle 470,330 470,210' \
     -blur 0x10 \) -composite \
  \( -size 495x500 xc:none -fill none -strokewidth 1.2 \
     -stroke 'rgba(40,74,104,0.30)' -draw 'circle 400,250 400,60' \
     -stroke 'rgba(40,74,104,0.18)' -draw 'circle 400,250 400,30' \) -composite \
  \( -size 495x500 xc:none -fill 'rgba(30,58,86,0.92)' -draw 'rectangle 0,368 495,429' \
     -fill 'rgba(255,255,255,0.35)' -draw 'rectangle 0,368 495,368' \) -composite \
  -font "$serif_bold" -pointsize $name_size -fill '#1f3a56' -annotate +$name_x+112 'Velmora' \
  -fill '#3f8f88' -annotate +$five_x+112 '5' \
  -fill '#3f8f88' -draw 'rectangle 38,132 118,134' \
  -font "$sans" -pointsize 18 -fill '#4b6478' -annotate +38+164 'Salarizare și resurse umane' \
  -font "$sans_bold" -pointsize 12 -fill '#e8eef3' -annotate +22+404 'KIT DE INSTALARE' \
  -font "$sans" -pointsize 11 -fill '#6d8191' -annotate +22+456 '© Velmora' \
  -attenuate 0.25 +noise Gaussian \
  -strip -interlace none -sampling-factor 2x2,1x1,1x1 -colorspace sRGB -type TrueColor \
  -quality 90 -units PixelsPerInch -density 100 \
  "jpeg:$out"
