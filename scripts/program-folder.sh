#!/usr/bin/env bash
# Lays out the venue's program folder outside the source and build trees:
# ${QINGHE_HOME:-~/qinghe} gets the program built in build/program and its
# delivered files (Image/, webface/, help/, layouts/), and the menu entry
# "青禾 KTV" with its icon is written for the user. The venue's own files there
# (Data/, DBBackup/, Export/, Other/, config.ini) are never replaced or
# removed; config.ini is copied from the delivered default only when none is
# there. Prints the folder it laid out.
#   program-folder.sh --check   only checks that the folder can be used (not
#                               inside the trees, can be made and written) and
#                               prints it; run.sh calls it before building.
set -euo pipefail
# A relative QINGHE_HOME means the folder the command was started in, as for
# any other shell tool, so it is resolved before moving to the source tree.
DEST="${QINGHE_HOME:-$HOME/qinghe}"
case "$DEST" in
    /*) ;;
    *) DEST="$PWD/$DEST" ;;
esac
cd "$(dirname "$0")/.."
SRC="$(pwd -P)"

say() { echo "program-folder: $*" >&2; }

CHECK_ONLY=0
[ "${1:-}" = "--check" ] && CHECK_ONLY=1

DEST="$(realpath -m "$DEST")"
case "$DEST" in
    *$'\n'* | *$'\r'*)
        say "QINGHE_HOME must not hold a line break"
        exit 1
        ;;
esac
# The built program folder (the tests' one), build/program unless named.
BUILT_DIR="$(realpath -m "${QEL_PROGRAM_DIR:-$SRC/build/program}")"
BUILT="$BUILT_DIR/qinghe"
BUILD_TREE="$(dirname "$BUILT_DIR")"
# A folder inside the source or the build tree would be lost with it.
for tree in "$SRC" "$BUILD_TREE"; do
    case "$DEST/" in
        "$tree"/*)
            if [ -z "${QINGHE_HOME:-}" ]; then
                say "the default program folder $HOME/qinghe is this source tree (or lies inside it);" \
                    "choose a folder outside the source and build trees with QINGHE_HOME, for example:" \
                    "QINGHE_HOME=\"\$HOME/qinghe-venue\" bash scripts/run.sh (and the same value on every run)"
            else
                say "QINGHE_HOME ($DEST) lies inside $tree; choose a folder outside the source and build trees"
            fi
            exit 1
            ;;
    esac
done

# The folder must be one this user can make and write, checked before any
# build so that a run does not fail at its end.
probe="$DEST"
while [ ! -e "$probe" ]; do probe="$(dirname "$probe")"; done
if [ -e "$DEST" ] && [ ! -d "$DEST" ]; then
    say "QINGHE_HOME ($DEST) is a file, not a folder; choose a folder"
    exit 1
fi
if [ ! -d "$probe" ] || [ ! -w "$probe" ] || [ ! -x "$probe" ]; then
    if [ "$probe" = "$DEST" ]; then
        say "the program folder $DEST cannot be written by $(id -un)"
    elif [ ! -d "$probe" ]; then
        say "the program folder $DEST cannot be made: $probe is a file; choose another folder"
        exit 1
    else
        say "the program folder $DEST cannot be made: $probe cannot be written by $(id -un)"
    fi
    say "prepare it once as root and give it to this user, for example:" \
        "sudo mkdir -p \"$DEST\" && sudo chown \"$(id -un):\" \"$DEST\""
    exit 1
fi
if [ "$CHECK_ONLY" = 1 ]; then
    echo "$DEST"
    exit 0
fi

if [ ! -x "$BUILT" ]; then
    say "$BUILT is missing; build first (bash scripts/build.sh qinghe)"
    exit 1
fi

mkdir -p "$DEST"
# The same step that stages build/program: creates the data folders when
# missing, refreshes the delivered files, keeps an existing config.ini.
cmake -DSRC="$SRC" -DDST="$DEST" -P "$SRC/cmake/StageProgram.cmake"
# A new file renamed over the old one: a copy still running keeps its own.
cp "$BUILT" "$DEST/.qinghe.new"
mv -f "$DEST/.qinghe.new" "$DEST/qinghe"

# Menu entry and icon, in the user's own data folder.
DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}"
ICONS="$DATA_HOME/icons/hicolor"
for sized in "$SRC"/resources/icons/hicolor/*/apps/qinghe.png; do
    size="$(basename "$(dirname "$(dirname "$sized")")")"
    mkdir -p "$ICONS/$size/apps"
    cp "$sized" "$ICONS/$size/apps/qinghe.png"
done
touch "$ICONS" 2>/dev/null || true

# Exec holds the path quoted, with the characters special inside quotes
# escaped; a desktop entry's strings escape backslashes once more, and "%"
# starts a field code.
quoted="$DEST/qinghe"
quoted="${quoted//\\/\\\\}"
quoted="${quoted//\"/\\\"}"
quoted="${quoted//\`/\\\`}"
quoted="${quoted//\$/\\\$}"
exec_value="\"$quoted\""
exec_value="${exec_value//\\/\\\\}"
exec_value="${exec_value//%/%%}"
path_value="${DEST//\\/\\\\}"

APPS="$DATA_HOME/applications"
mkdir -p "$APPS"
# The folder the menu entry started the program in until now (its Path,
# backslashes unescaped), when that holds a venue's database: moving the
# entry away from it is told, or the venue would open an empty one.
previous=""
if [ -f "$APPS/qinghe.desktop" ]; then
    previous="$(sed -n 's/^Path=//p' "$APPS/qinghe.desktop" | head -n 1)"
    previous="${previous//\\\\/\\}"
fi
cat >"$APPS/.qinghe.desktop.new" <<ENTRY
[Desktop Entry]
Type=Application
Name=青禾 KTV
Comment=KTV 包厢计费、商品、结帐、会员与报表
Exec=$exec_value
Path=$path_value
Icon=qinghe
Terminal=false
Categories=Office;Finance;
StartupWMClass=qinghe
ENTRY
mv -f "$APPS/.qinghe.desktop.new" "$APPS/qinghe.desktop"

if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$APPS" 2>/dev/null || true
fi
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$ICONS/index.theme" ]; then
    gtk-update-icon-cache -q -t "$ICONS" 2>/dev/null || true
fi

say "program folder: $DEST (the venue's data: $DEST/Data/dat.db, backups in $DEST/DBBackup)"
say "menu entry: $APPS/qinghe.desktop"
if [ -n "$previous" ] && [ "$previous" != "$DEST" ] && [ -f "$previous/Data/dat.db" ]; then
    say "NOTE: the menu entry 青禾 KTV started the program in $previous, whose venue database is" \
        "$previous/Data/dat.db; it now starts it in $DEST instead. To point it back:" \
        "QINGHE_HOME=\"$previous\" bash scripts/program-folder.sh"
fi
echo "$DEST"
