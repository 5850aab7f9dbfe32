# Wine set-up shared by wine-exec, the test command and the run command.
# Sourced after common.sh.

# The Wine prefix lives in the build tree; NOLLARD_WINEPREFIX overrides it.
export WINEPREFIX="${NOLLARD_WINEPREFIX:-$repo_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# What our prefix holds beyond a fresh one: Windows 10 as the reported
# version, so that version checks for Windows 8 and later pass, and no crash
# dialog, so that a program that crashes ends at once, with its backtrace on
# its error output, instead of waiting behind the dialog on the shared display
# until its test times out. wine_prefix_version names this set: raise it
# whenever the set changes, and every existing prefix gets it on its next
# preparation.
wine_prefix_version=2
wine_prefix_settings() {
  wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1 9>&- || true
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1 9>&- || true
}

# Creates the prefix once (about 8 s) with our settings, gives a prefix made
# with an older set of them the current one (a second or two, once), and
# keeps one wineserver alive so that each later Wine process starts in a
# fraction of a second. The stamp file holds the version of the settings;
# reading it costs no process, so preparing a prefix that is up to date adds
# nothing to a Wine program's start. Safe to call from many processes at
# once.
wine_prepare() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    local stamp="$WINEPREFIX/.nollard-ready" version=""
    if [ ! -f "$stamp" ]; then
      log "creating Wine prefix $WINEPREFIX"
      rm -rf "$WINEPREFIX"
      # Wine's daemons must not inherit the lock's descriptor, or the lock
      # would stay held for as long as they live.
      wineboot -i >/dev/null 2>&1 9>&- || true
      wine_prefix_settings
      wineserver -w 9>&-
      echo "$wine_prefix_version" >"$stamp"
    else
      read -r version <"$stamp" || true
      if [ "$version" != "$wine_prefix_version" ]; then
        log "updating the settings of Wine prefix $WINEPREFIX"
        wine_prefix_settings
        echo "$wine_prefix_version" >"$stamp"
      fi
    fi
    # -p keeps the server running after the last Wine process ends.
    wineserver -p >/dev/null 2>&1 9>&- || true
  ) 9>"$WINEPREFIX.lock"
}

# Ends the wineserver of the prefix and every Wine process in it.
wine_shutdown() {
  wineserver -k >/dev/null 2>&1 || true
}
