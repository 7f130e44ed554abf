# shellcheck shell=bash
# Sourced by the guest's jobs: 32-bit Wine, its prefix in the image, and a
# private X display whose screen Xvfb keeps in a file (an XWD image) that
# the host turns into a screenshot.
export WINEARCH=win32 WINEPREFIX=/root/.wine-win32 WINEDEBUG=-all
# winedbg off: a crashing program ends at once instead of waiting in the
# debugger for minutes.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d"
export DISPLAY=:1
# The Wine and Wine server of the jobs that source this.
# shellcheck disable=SC2034
wine=/usr/lib/wine/wine
# shellcheck disable=SC2034
wineserver=/usr/lib/wine/wineserver32
now() { cut -d' ' -f1 /proc/uptime; }

start_display() {
  mkdir -p /tmp/fb
  Xvfb :1 -screen 0 1024x768x24 -nolisten tcp -noreset -fbdir /tmp/fb >/dev/null 2>&1 &
  local _
  for _ in $(seq 1 300); do
    [ -e /tmp/.X11-unix/X1 ] && return 0
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}
