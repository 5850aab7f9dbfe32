#!/usr/bin/env bash
# A Wine prefix made before its settings changed gets the current ones on its
# next preparation, not only a new prefix: here a prefix of our own, made by
# the preparation and then taken back to one made by an older version (its
# stamp empty, its crash dialog and Windows version as in a fresh prefix).
#
#   wine_prefix_settings.sh REPO
set -uo pipefail
repo="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/nollard-prefix.XXXXXX")"
export NOLLARD_WINEPREFIX="$scratch/prefix"
source "$repo/scripts/lib/common.sh"
source "$repo/scripts/lib/wine.sh"
cleanup() {
  wine_shutdown
  rm -rf "$scratch"
}
trap cleanup EXIT

# Key, value name, and how `wine reg query` shows our setting.
settings=(
  'HKCU\Software\Wine\WineDbg|ShowCrashDialog|REG_DWORD    0x0'
  'HKCU\Software\Wine|Version|REG_SZ    win10'
)

# Whether every setting reads as ours; prints those that do not.
all_set() {
  local entry key name shown ok=0
  for entry in "${settings[@]}"; do
    IFS='|' read -r key name shown <<<"$entry"
    if ! wine_run reg query "$key" /v "$name" 2>/dev/null | tr -d '\r' | grep -F "$name    $shown" >/dev/null; then
      echo "$key $name is not set"
      ok=1
    fi
  done
  return "$ok"
}

wine_prepare
all_set || exit 1
echo "a new prefix has the settings"

for entry in "${settings[@]}"; do
  IFS='|' read -r key name shown <<<"$entry"
  wine_run reg delete "$key" /v "$name" /f >/dev/null 2>&1
done
: >"$WINEPREFIX/.nollard-ready"
if all_set >/dev/null; then
  echo "the settings could not be taken back"
  exit 1
fi

wine_prepare
all_set || exit 1
echo "a prefix of an older version has the settings after its preparation"
