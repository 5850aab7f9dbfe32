# Wine set-up shared by wine-exec, the test command and the run command.
# Sourced after common.sh.

# The Wine prefix lives in the build tree; NOLLARD_WINEPREFIX overrides it.
export WINEPREFIX="${NOLLARD_WINEPREFIX:-$repo_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Runs wine with the address space laid out without randomisation
# (setarch -R); wineboot and scripts/run start Wine the same way. Debian's
# Wine has no preloader, the small loader that keeps the fixed addresses a
# Windows process needs free before Linux places anything there. With
# randomisation, the C library's heap of a new Wine process starts anywhere
# in the gigabyte above the Wine loader, and now and then on the shared user
# data page (0x7ffe0000): the process then ends at once with exit code 1,
# printing nothing under WINEDEBUG=-all ("failed to map the shared user
# data"), and a Windows program that started it sees CreateProcess fail with
# ERROR_INTERNAL_ERROR. Without randomisation that heap always starts right
# after the loader, far below the page. The setting is inherited, so every
# process that a Wine program starts has it too.
wine_run() {
  setarch -R wine "$@"
}

# What our prefix holds beyond a fresh one: Windows 10 as the reported
# version, so that version checks for Windows 8 and later pass, and no crash
# dialog, so that a program that crashes ends at once, with its backtrace on
# its error output, instead of waiting behind the dialog on the shared display
# until its test times out. wine_prefix_version names this set: raise it
# whenever the set changes, and every existing prefix gets it on its next
# preparation.
wine_prefix_version=2
# Fails when a setting could not be written.
wine_prefix_settings() {
  local status=0
  wine_prefix_setting 'HKCU\Software\Wine' /v Version /d win10 || status=1
  wine_prefix_setting 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 || status=1
  return "$status"
}
# One setting, tried up to three times: on a loaded machine a Wine program
# now and then fails to start.
wine_prefix_setting() {
  local try
  for try in 1 2 3; do
    wine_run reg add "$@" /f >/dev/null 2>&1 9>&- && return 0
  done
  return 1
}

# Creates the prefix once (about 8 s) with our settings, gives a prefix made
# with an older set of them the current one (a second or two, once), and
# keeps one wineserver alive so that each later Wine process starts in a
# fraction of a second. The stamp file holds the version of the settings;
# reading it costs no process, so preparing a prefix that is up to date adds
# nothing to a Wine program's start. A prefix whose settings could not be
# written is stamped with version 0 (made, settings not written), so that the
# next preparation tries them again. Safe to call from many processes at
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
      setarch -R wineboot -i >/dev/null 2>&1 9>&- || true
      version=0
      wine_prefix_settings && version="$wine_prefix_version"
      wineserver -w 9>&-
      wine_prefix_stamp "$stamp" "$version"
    else
      read -r version <"$stamp" || true
      if [ "$version" != "$wine_prefix_version" ]; then
        log "updating the settings of Wine prefix $WINEPREFIX"
        wine_prefix_settings && version="$wine_prefix_version"
        wine_prefix_stamp "$stamp" "$version"
      fi
    fi
    # -p keeps the server running after the last Wine process ends.
    wineserver -p >/dev/null 2>&1 9>&- || true
  ) 9>"$WINEPREFIX.lock"
}

# Writes the stamp; a version other than the current one says the settings
# could not be written.
wine_prefix_stamp() {
  if [ "$2" != "$wine_prefix_version" ]; then
    log "warning: the settings of Wine prefix $WINEPREFIX could not be written (a crashing program may wait behind Wine's crash dialog); the next preparation tries again"
  fi
  echo "$2" >"$1"
}

# Ends the wineserver of the prefix and every Wine process in it.
wine_shutdown() {
  wineserver -k >/dev/null 2>&1 || true
}
