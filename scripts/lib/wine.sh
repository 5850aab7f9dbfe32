# Wine set-up shared by wine-exec, the test command and the run command.
# Sourced after common.sh.

# The Wine prefix lives in the build tree; NOLLARD_WINEPREFIX overrides it.
export WINEPREFIX="${NOLLARD_WINEPREFIX:-$repo_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Creates the prefix once (about 8 s), reporting Windows 10 so that version
# checks for Windows 8 and later pass, and keeps one wineserver alive so that
# each later Wine process starts in a fraction of a second. Safe to call from
# many processes at once.
wine_prepare() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.nollard-ready" ]; then
      log "creating Wine prefix $WINEPREFIX"
      rm -rf "$WINEPREFIX"
      # Wine's daemons must not inherit the lock's descriptor, or the lock
      # would stay held for as long as they live.
      wineboot -i >/dev/null 2>&1 9>&- || true
      wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1 9>&- || true
      # A program that crashes ends at once, with its backtrace on its error
      # output, instead of waiting behind Wine's crash dialog on the shared
      # display until its test times out.
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1 9>&- || true
      wineserver -w 9>&-
      touch "$WINEPREFIX/.nollard-ready"
    fi
    # -p keeps the server running after the last Wine process ends.
    wineserver -p >/dev/null 2>&1 9>&- || true
  ) 9>"$WINEPREFIX.lock"
}

# Ends the wineserver of the prefix and every Wine process in it.
wine_shutdown() {
  wineserver -k >/dev/null 2>&1 || true
}
