#!/usr/bin/env bash
# Runs one command inside a private headless desktop and tears the desktop
# down afterwards, whatever happens:
#
#   scripts/desktop-session.sh COMMAND [ARGS...]
#
# The desktop is what a user of Songrack has: an X server (Xvfb, 1280x1024,
# 24 bits, on a free display number, cookie authentication, no TCP), openbox
# as a real reparenting window manager, a PulseAudio server whose default sink
# is a null sink named ci_null, kept awake by a silent stream (ALSA's "default"
# device reaches it through libasound2-plugins), and a D-Bus session bus.
# COMMAND sees DISPLAY, XAUTHORITY, XDG_RUNTIME_DIR (private, mode 700),
# PULSE_SERVER, PULSE_COOKIE and DBUS_SESSION_BUS_ADDRESS; WAYLAND_DISPLAY is
# removed so Qt takes xcb.
# The exit status is COMMAND's. The servers' logs are kept in
# $SONGRACK_DESKTOP_LOGS when that is set, otherwise they go with the
# session's private folder.
#
# Works as root and as a normal user, with HOME unset or unwritable.
set -euo pipefail

if [[ $# -eq 0 || $1 == -h || $1 == --help ]]; then
  sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi

fail() { echo "desktop-session: $*" >&2; exit 1; }
for tool in Xvfb xauth openbox xprop pulseaudio pactl dbus-daemon; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh test"
done

session_dir=$(mktemp -d "${TMPDIR:-/tmp}/songrack-desktop.XXXXXX")
chmod 700 "$session_dir"
logs=${SONGRACK_DESKTOP_LOGS:-$session_dir/logs}
mkdir -p "$logs"

xvfb_pid='' openbox_pid='' dbus_pid=''
runtime_dir=$session_dir/runtime

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  # The servers go in reverse order of start; an X client that COMMAND left
  # running ends when its display goes.
  if [[ -f $runtime_dir/pulse/pid ]]; then
    kill "$(cat "$runtime_dir/pulse/pid")" 2>/dev/null || true
  fi
  for pid in $openbox_pid $dbus_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $openbox_pid $dbus_pid $xvfb_pid; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$session_dir"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# --- X server ---------------------------------------------------------------
# -displayfd lets the server take the first free display number and write it
# once it accepts connections, which is both the free-number search and the
# readiness check. The server accepts every cookie in its -auth file whatever
# display the entry names, so the cookie is written before the number is known.
export XAUTHORITY=$session_dir/Xauthority
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
mkfifo "$session_dir/displayfd"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 1280x1024x24 \
  3>"$session_dir/displayfd" >"$logs/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!
disown "$xvfb_pid"
display_number=''
read -r -t 30 display_number <"$session_dir/displayfd" || true
[[ $display_number =~ ^[0-9]+$ ]] || fail "Xvfb did not start: $(tail -n 5 "$logs/xvfb.log")"
export DISPLAY=:$display_number
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
unset WAYLAND_DISPLAY

# --- private runtime folder -------------------------------------------------
mkdir -m 700 "$runtime_dir"
export XDG_RUNTIME_DIR=$runtime_dir

# --- window manager ---------------------------------------------------------
# openbox gets its own configuration folders, so a developer's own theme or
# settings cannot change the frame sizes the end-to-end tests measure.
mkdir -p "$session_dir/wm/config" "$session_dir/wm/cache" "$session_dir/wm/data"
XDG_CONFIG_HOME=$session_dir/wm/config XDG_CACHE_HOME=$session_dir/wm/cache \
XDG_DATA_HOME=$session_dir/wm/data HOME=$session_dir/wm \
  openbox --sm-disable >"$logs/openbox.log" 2>&1 </dev/null &
openbox_pid=$!
disown "$openbox_pid"
wm_ready=''
for _ in $(seq 200); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    wm_ready=1
    break
  fi
  kill -0 "$openbox_pid" 2>/dev/null || break
  sleep 0.05
done
[[ -n $wm_ready ]] || fail "openbox did not start: $(tail -n 5 "$logs/openbox.log")"

# --- sound server -----------------------------------------------------------
# Anonymous authentication on a socket inside the private runtime folder: a
# client needs no cookie, so neither the server nor the program under test
# has to write into HOME. As root PulseAudio warns that it is not meant to
# run as root; that warning is harmless here.
export PULSE_SERVER=unix:$runtime_dir/pulse/native
# A client still looks for a cookie and complains on stderr when it finds none
# and cannot write one into HOME.
export PULSE_COOKIE=$session_dir/pulse-cookie
head -c 256 /dev/urandom >"$PULSE_COOKIE"
mkdir -p "$session_dir/pulse-home"
HOME=$session_dir/pulse-home XDG_CONFIG_HOME=$session_dir/pulse-home/.config \
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$runtime_dir/pulse/native" \
  --load="module-null-sink sink_name=ci_null" \
  --log-target="file:$logs/pulse.log" </dev/null >/dev/null 2>&1 \
  || fail "PulseAudio did not start: $(tail -n 5 "$logs/pulse.log" 2>/dev/null)"
pulse_ready=''
for _ in $(seq 100); do
  if pactl info >/dev/null 2>&1; then pulse_ready=1; break; fi
  sleep 0.05
done
[[ -n $pulse_ready ]] || fail "PulseAudio does not answer: $(tail -n 5 "$logs/pulse.log")"
pactl set-default-sink ci_null
# A null sink with no stream on it renders in blocks of up to two seconds,
# and a stream that joins waits for the block in progress: a song's first
# sound would come up to two seconds late, which no sound card does. A
# silent stream at a low latency keeps it rendering in short blocks, as a
# card's interrupts would; it ends with the server.
pacat --playback --device=ci_null --latency-msec=20 --raw --format=s16le --rate=48000 --channels=2 \
  </dev/zero >/dev/null 2>"$logs/pacat-keeper.log" &
disown $!

# --- session bus ------------------------------------------------------------
dbus_out=$(dbus-daemon --session --fork --nosyslog --address="unix:path=$runtime_dir/bus" \
  --print-address=1 --print-pid=1 </dev/null) || fail "dbus-daemon did not start"
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r dbus_pid; } <<<"$dbus_out"
export DBUS_SESSION_BUS_ADDRESS

export SONGRACK_DESKTOP=1
set +e
"$@"
status=$?
set -e
exit "$status"
