# A virtual X display for Wine when none is given. Sourced after common.sh.

nollard_started_xvfb=""

# Uses $DISPLAY when set; otherwise starts Xvfb on a free display number.
display_start() {
  if [ -n "${DISPLAY:-}" ]; then
    return 0
  fi
  local n=91
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do
    n=$((n + 1))
  done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  nollard_started_xvfb=$!
  local i
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${n}" ] && break
    sleep 0.05
  done
  [ -e "/tmp/.X11-unix/X${n}" ] || fail "Xvfb did not start on :$n"
  export DISPLAY=":$n"
  log "virtual display $DISPLAY"
}

display_stop() {
  if [ -n "$nollard_started_xvfb" ]; then
    kill "$nollard_started_xvfb" 2>/dev/null || true
    wait "$nollard_started_xvfb" 2>/dev/null || true
    nollard_started_xvfb=""
  fi
}
