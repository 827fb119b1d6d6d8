#!/bin/sh
# Runs a command in a private mount namespace with the machine's fonts laid
# out differently, as other distributions and users have them:
#   with-fonts.sh no-liberation|home-only|no-latin|none command [arguments]
#   no-liberation  the Liberation fonts' folder is hidden (the system's own
#                  choice must stand in);
#   home-only      every system font folder is hidden, the Liberation and
#                  DejaVu fonts are in ~/.fonts of a private HOME, with no cache;
#   no-latin       the same, with only fonts that cannot write our texts in
#                  ~/.fonts: a symbol font that claims ASCII and most of
#                  Latin-1 for Greek and signs, a maths font, and a maths font
#                  that also declares Latin but lacks the Romanian letters;
#   none           no font anywhere.
# The mounts are private to the namespace: the machine's folders stay as they are.
set -eu
layout=$1
shift
[ "$(id -u)" -eq 0 ] || { echo "with-fonts.sh: needs root for its mount namespace" >&2; exit 1; }
if [ -z "${AUTORUN_FONT_NAMESPACE:-}" ]; then
    AUTORUN_FONT_NAMESPACE=1 exec unshare -m --propagation private "$0" "$layout" "$@"
fi

liberation=$(find /usr/share/fonts -name LiberationSans-Regular.ttf -printf '%h\n' | head -n 1)
[ -n "$liberation" ] || { echo "with-fonts.sh: no Liberation Sans installed" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
hide() { for folder in "$@"; do [ -d "$folder" ] && mount -t tmpfs -o ro tmpfs "$folder"; done; return 0; }

case $layout in
    no-liberation)
        hide "$liberation" ;;
    home-only)
        mkdir "$home/.fonts"
        cp "$liberation"/LiberationSans-*.ttf "$home/.fonts/"
        dejavu=$(find /usr/share/fonts -name DejaVuSans.ttf -printf '%h\n' | head -n 1)
        [ -n "$dejavu" ] && cp "$dejavu"/DejaVuSans*.ttf "$home/.fonts/"
        hide /usr/share/fonts /usr/local/share/fonts ;;
    no-latin)
        mkdir "$home/.fonts"
        for font in opentype/urw-base35/StandardSymbolsPS.otf truetype/dejavu/DejaVuMathTeXGyre.ttf \
            opentype/asana-math/Asana-Math.otf; do
            cp "/usr/share/fonts/$font" "$home/.fonts/" || { echo "with-fonts.sh: no $font installed" >&2; exit 1; }
        done
        hide /usr/share/fonts /usr/local/share/fonts ;;
    none)
        hide /usr/share/fonts /usr/local/share/fonts ;;
    *) echo "with-fonts.sh: unknown layout $layout" >&2; exit 1 ;;
esac
# A private home and no user cache folder that could hold the fonts' cache.
HOME=$home XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share "$@"
