# A virtual X display for Wine when none is given. Sourced after common.sh.

nollard_started_xvfb=""

# Uses $DISPLAY when set; otherwise starts Xvfb on a display number it picks
# itself (-displayfd), so that several runs at once never collide.
display_start() {
  if [ -n "${DISPLAY:-}" ]; then
    return 0
  fi
  local number_file
  number_file="$(mktemp "${TMPDIR:-/tmp}/nollard-display.XXXXXX")"
  # Its own session: a Ctrl-C meant for the script must not end the display
  # under the programs still closing on it.
  setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  nollard_started_xvfb=$!
  local i n=""
  for i in $(seq 1 200); do
    n="$(tr -dc '0-9' <"$number_file")"
    [ -n "$n" ] && break
    kill -0 "$nollard_started_xvfb" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$number_file"
  [ -n "$n" ] || fail "Xvfb did not start"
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
