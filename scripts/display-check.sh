#!/usr/bin/env bash
# Checks that the program can open its windows here: a display that answers
# (X11 through DISPLAY, or Wayland through WAYLAND_DISPLAY with Qt's Wayland
# support installed). run.sh calls it before building, so that a terminal
# without a desktop learns that at once instead of after the build. Says in
# Chinese what is missing and exits 1; exits 0 without a word when there is a
# display.
set -uo pipefail

say() { echo "display-check: $*" >&2; }

# Another Qt platform chosen by hand (offscreen, vnc, ...) needs no display.
case "${QT_QPA_PLATFORM:-}" in
    "" | xcb* | wayland*) ;;
    *) exit 0 ;;
esac

# Whether the X display answers: through xset or xdpyinfo where installed
# (they also see a refused authorisation), else whether its socket or port
# takes a connection.
x_answers() {
    local display="$1"
    if command -v xset >/dev/null 2>&1; then
        DISPLAY="$display" timeout 5 xset q >/dev/null 2>&1
        return
    fi
    if command -v xdpyinfo >/dev/null 2>&1; then
        DISPLAY="$display" timeout 5 xdpyinfo >/dev/null 2>&1
        return
    fi
    local host="${display%%:*}"
    local number="${display#*:}"
    number="${number%%.*}"
    case "$number" in
        '' | *[!0-9]*) return 1 ;;
    esac
    if [ -z "$host" ] || [ "$host" = unix ]; then
        [ -S "/tmp/.X11-unix/X$number" ]
    else
        timeout 5 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
    fi
}

wayland_socket() {
    case "$WAYLAND_DISPLAY" in
        /*) echo "$WAYLAND_DISPLAY" ;;
        *) echo "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$WAYLAND_DISPLAY" ;;
    esac
}

has_wayland_plugin() {
    compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland*.so" >/dev/null
}

if [ -n "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != wayland ] && x_answers "$DISPLAY"; then
    exit 0
fi
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -S "$(wayland_socket)" ] && has_wayland_plugin; then
    exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    say "没有图形显示：DISPLAY 和 WAYLAND_DISPLAY 都没有设置。"
elif [ -n "${WAYLAND_DISPLAY:-}" ] && [ -S "$(wayland_socket)" ] && [ -z "${DISPLAY:-}" ]; then
    say "缺少 Qt 的 Wayland 支持：当前桌面只有 Wayland 显示 $WAYLAND_DISPLAY，而 qt6-wayland 没有安装。" \
        "请执行 sudo apt-get install qt6-wayland，或在桌面中打开 Xwayland。"
else
    [ -n "${DISPLAY:-}" ] &&
        say "图形显示 $DISPLAY 没有响应：X 服务器没有运行，或者用户 $(id -un) 无权连接它。"
    [ -n "${WAYLAND_DISPLAY:-}" ] && [ ! -S "$(wayland_socket)" ] &&
        say "Wayland 显示 $WAYLAND_DISPLAY 不存在（没有 $(wayland_socket)）。"
fi
say "青禾餐饮管理是桌面程序，需要在桌面会话的终端里运行（远程登录时可用 ssh -X）。"
exit 1
