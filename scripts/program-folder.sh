#!/usr/bin/env bash
# Lays out the venue's program folder outside the source and build trees:
# ${QINGHE_HOME:-~/qinghe} gets the program built in build/program and its
# delivered files (Image/, webface/, help/, layouts/), and the menu entry
# "青禾 KTV" with its icon is written for the user. The venue's own files there
# (Data/, DBBackup/, Export/, Other/, config.ini) are never replaced or
# removed; config.ini is copied from the delivered default only when none is
# there. Prints the folder it laid out.
#   program-folder.sh --check   only checks that the folder can be used (not
#                               inside the trees nor holding them, no "qinghe"
#                               there that is not the program, can be made and
#                               written, its files the user's own, no "%" or
#                               "\" in its path, no quoted "~" at its start)
#                               and prints it; run.sh calls it before building.
# The same checks come first when it lays the folder out.
set -euo pipefail
say() { echo "program-folder: $*" >&2; }
# A "~" the shell left as it is (quoted) would be a folder named "~" under
# the current one, never what was meant: refused with the value meant.
# Inside double quotes: the characters the shell reads there escaped.
dq() {
    local v="$1"
    v="${v//\\/\\\\}"
    v="${v//\"/\\\"}"
    v="${v//\`/\\\`}"
    v="${v//\$/\\\$}"
    printf '%s' "$v"
}
case "${QINGHE_HOME:-}" in
    "~"*)
        rest="${QINGHE_HOME#\~}"
        user="${rest%%/*}"
        tail="${rest#"$user"}"
        if [ -z "$user" ]; then
            meant="\"\$HOME$(dq "$tail")\""
        else
            userhome="$(getent passwd "$user" 2>/dev/null | cut -d: -f6 || true)"
            if [ -z "$userhome" ]; then
                say "QINGHE_HOME（${QINGHE_HOME}）以引号里的 ~ 开头：引号里的 ~ 不代表主目录，而这里也没有名为 $user 的用户。" \
                    "请写出完整的文件夹，例如 QINGHE_HOME=\"\$HOME/qinghe\" bash scripts/run.sh；" \
                    "确实要用当前文件夹下名为 ~$user 的文件夹，请写 QINGHE_HOME=\"./$(dq "$QINGHE_HOME")\""
                exit 1
            fi
            meant="\"$(dq "$userhome$tail")\""
        fi
        say "QINGHE_HOME（${QINGHE_HOME}）以引号里的 ~ 开头：引号里的 ~ 不代表主目录，而是当前文件夹下名为 ~$user 的文件夹。" \
            "您要的多半是：QINGHE_HOME=$meant bash scripts/run.sh（以后每次运行都用同一个值）"
        exit 1
        ;;
esac
# A relative QINGHE_HOME means the folder the command was started in, as for
# any other shell tool, so it is resolved before moving to the source tree.
DEST="${QINGHE_HOME:-$HOME/qinghe}"
case "$DEST" in
    /*) ;;
    *) DEST="$PWD/$DEST" ;;
esac
cd "$(dirname "$0")/.."
SRC="$(pwd -P)"

CHECK_ONLY=0
[ "${1:-}" = "--check" ] && CHECK_ONLY=1

DEST="$(realpath -m "$DEST")"
case "$DEST" in
    *$'\n'* | *$'\r'*)
        say "QINGHE_HOME 里不能有换行符。"
        exit 1
        ;;
esac
# CMake, which lays out the delivered files, reads "\\" in a path as "/".
case "$DEST" in
    *\\*)
        say "程序文件夹 $DEST 的路径里有 \\：布置程序文件时它会被当作 /，文件会放错地方；请选择路径里没有 \\ 的文件夹。"
        exit 1
        ;;
esac
# The desktop's launcher (GLib) opens no menu entry whose path holds "%",
# though the entry is written by the rules.
case "$DEST" in
    *%*)
        say "程序文件夹 $DEST 的路径里有 %：桌面打不开这样的菜单项；请选择路径里没有 % 的文件夹。"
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
                say "默认的程序文件夹 $HOME/qinghe 就是这个源代码目录（或在它里面）；" \
                    "请用 QINGHE_HOME 选择源代码和编译目录之外的文件夹，例如：" \
                    "QINGHE_HOME=\"\$HOME/qinghe-venue\" bash scripts/run.sh（以后每次运行都用同一个值）"
            else
                say "QINGHE_HOME（$DEST）在 $tree 里面；请选择源代码和编译目录之外的文件夹。"
            fi
            exit 1
            ;;
    esac
    # A folder that holds the tree (the clone at ~/qinghe/qinghe with the
    # default folder, or QINGHE_HOME=$HOME with the clone at ~/qinghe) would
    # strew the venue's folders among the user's own and the source.
    case "$tree/" in
        "${DEST%/}"/*)
            if [ -z "${QINGHE_HOME:-}" ]; then
                say "默认的程序文件夹 $DEST 里面有这个源代码目录 $tree；程序和场所的文件夹不能和源代码放在一起。" \
                    "请用 QINGHE_HOME 选择源代码和编译目录之外的文件夹，例如：" \
                    "QINGHE_HOME=\"\$HOME/qinghe-venue\" bash scripts/run.sh（以后每次运行都用同一个值）"
            else
                say "QINGHE_HOME（$DEST）里面有 $tree；程序和场所的文件夹不能和源代码、编译目录放在一起。" \
                    "请选择源代码和编译目录之外的一个单独的文件夹，例如：" \
                    "QINGHE_HOME=\"\$HOME/qinghe-venue\" bash scripts/run.sh（以后每次运行都用同一个值）"
            fi
            exit 1
            ;;
    esac
done
# The program goes in as the file "qinghe": anything else of that name
# (a folder, such as a clone of this source) would stop the step only after
# the build.
if [ -e "$DEST/qinghe" ] && [ ! -f "$DEST/qinghe" ]; then
    say "程序文件夹 $DEST 里已经有 $DEST/qinghe，但它不是程序（是一个文件夹或其他东西），程序无法放进去；" \
        "请选择另一个文件夹，例如：QINGHE_HOME=\"\$HOME/qinghe-venue\" bash scripts/run.sh（以后每次运行都用同一个值）"
    exit 1
fi

# The folder must be one this user can make and write, checked before any
# build so that a run does not fail at its end. The advice fits the owner of
# the folder in the way: the user's own is opened with chmod, a root-owned
# place is prepared by root, and another user's folder is never handed over.
me="$(id -un)"
probe="$DEST"
while [ ! -e "$probe" ]; do probe="$(dirname "$probe")"; done
if [ -e "$DEST" ] && [ ! -d "$DEST" ]; then
    say "QINGHE_HOME（$DEST）是一个文件，不是文件夹；请选择一个文件夹。"
    exit 1
fi
if [ ! -d "$probe" ]; then
    say "程序文件夹 $DEST 无法创建：$probe 是一个文件；请选择另一个文件夹。"
    exit 1
fi
if [ ! -w "$probe" ] || [ ! -x "$probe" ]; then
    owner="$(stat -c %U "$probe" 2>/dev/null || echo '?')"
    if [ "$probe" = "$DEST" ]; then
        say "用户 $me 不能写入程序文件夹 $DEST（它属于用户 $owner）。"
    else
        say "程序文件夹 $DEST 无法创建：用户 $me 不能写入 $probe（它属于用户 $owner）。"
    fi
    if [ "$owner" = "$me" ]; then
        say "这是您自己的文件夹，给自己加上写权限后再运行：chmod u+rwx \"$probe\""
    elif [ ! -x "$probe" ] || [ "$owner" != root ]; then
        say "$probe 是用户 $owner 的文件夹，里面可能是别人的场所数据，不要改动它；" \
            "请选择您自己能写的文件夹，例如：QINGHE_HOME=\"\$HOME/qinghe\" bash scripts/run.sh（以后每次运行都用同一个值）"
    elif [ "$probe" = "$DEST" ] && [ -n "$(ls -A "$DEST" 2>/dev/null)" ]; then
        # Its files are root's as well: one chown of the folder alone
        # would be refused again at the next run for them.
        say "请由 root 把这个文件夹连同里面的文件交给用户 $me，例如：sudo chown -R \"$me:\" \"$DEST\""
    elif [ "$probe" = "$DEST" ]; then
        say "请由 root 把这个文件夹交给用户 $me，例如：sudo chown \"$me:\" \"$DEST\""
    else
        say "请由 root 创建一次并交给用户 $me，例如：" \
            "sudo mkdir -p \"$DEST\" && sudo chown \"$me:\" \"$DEST\""
    fi
    exit 1
fi
# Files in it of another owner (root's, after a "sudo cp -a") cannot be
# refreshed: the copy would stop at the end of the build.
if [ -d "$DEST" ] && [ "$(id -u)" != 0 ]; then
    stranger="$(find "$DEST" ! -user "$me" -print -quit 2>/dev/null || true)"
    if [ -n "$stranger" ]; then
        owner="$(stat -c %U "$stranger" 2>/dev/null || echo '?')"
        say "程序文件夹 $DEST 里有不属于用户 $me 的文件（例如 $stranger，属于用户 $owner），程序和它的文件无法更新。"
        say "请把整个文件夹交给您自己后再运行：sudo chown -R \"$me:\" \"$DEST\""
        exit 1
    fi
fi
if [ "$CHECK_ONLY" = 1 ]; then
    echo "$DEST"
    exit 0
fi

if [ ! -x "$BUILT" ]; then
    say "没有找到编译好的程序 $BUILT；请先编译：bash scripts/build.sh qinghe"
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

say "程序文件夹：$DEST（场所数据：$DEST/Data/dat.db，备份在 $DEST/DBBackup）"
say "菜单项：$APPS/qinghe.desktop"
# The command that points the entries back, to be typed as it stands: a
# folder with characters the shell would read inside double quotes is
# quoted by the shell's own rules.
pointBack() {
    case "$1" in
        *[\$\`\"\\!]*) echo "QINGHE_HOME=$(printf '%q' "$1") bash scripts/program-folder.sh" ;;
        *) echo "QINGHE_HOME=\"$1\" bash scripts/program-folder.sh" ;;
    esac
}
if [ -n "$previous" ] && [ "$previous" != "$DEST" ] && [ -f "$previous/Data/dat.db" ]; then
    say "注意：菜单项“青禾 KTV”原来在 $previous 启动程序，那里的场所数据库是" \
        "$previous/Data/dat.db；现在改为在 $DEST 启动。要改回去，请运行：$(pointBack "$previous")"
fi

# The start-with-the-desktop entry (其它设置 → 开机后自动运行) starts a
# program by its path: after a move it would start the old copy on the old
# database. Only an entry that is there is pointed at this folder; none is made.
CONFIG_HOME="${XDG_CONFIG_HOME:-}"
case "$CONFIG_HOME" in
    /*) ;;
    *) CONFIG_HOME="$HOME/.config" ;;
esac
AUTOSTART="$CONFIG_HOME/autostart/qinghe.desktop"
if [ -f "$AUTOSTART" ]; then
    # The program the entry starts now: the Exec value with the entry's and
    # the quoting's escapes undone.
    started="$(sed -n 's/^Exec=//p' "$AUTOSTART" | head -n 1)"
    started="${started//\\\\/\\}"
    case "$started" in
        \"*\")
            started="${started:1:${#started}-2}"
            started="$(printf '%s' "$started" | sed -e 's/\\\(["`$\\]\)/\1/g')"
            ;;
    esac
    started="${started//%%/%}"
    if [ "$started" != "$DEST/qinghe" ]; then
        renamed="$(dirname "$AUTOSTART")/.qinghe.desktop.new"
        pointed=0
        while IFS= read -r line || [ -n "$line" ]; do
            if [ "$pointed" = 0 ] && [ "${line#Exec=}" != "$line" ]; then
                line="Exec=$exec_value"
                pointed=1
            fi
            printf '%s\n' "$line"
        done <"$AUTOSTART" >"$renamed"
        mv -f "$renamed" "$AUTOSTART"
        old="$(dirname "$started")"
        say "注意：开机自动运行项 $AUTOSTART 原来启动 $old 里的程序；现在改为启动 $DEST 里的程序。" \
            "要改回去，请运行：$(pointBack "$old")"
    fi
fi
echo "$DEST"
