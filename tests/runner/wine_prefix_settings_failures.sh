#!/usr/bin/env bash
# A preparation whose settings could not be written does not mark the prefix
# as holding them: it says so, and the next preparation writes them. A
# setting that fails once (a Wine program that did not start on a loaded
# machine) is written at a second try. Wine is replaced here by stand-ins
# on PATH that record the settings in files of the scratch prefix and fail
# as each case asks.
#
#   wine_prefix_settings_failures.sh REPO
set -uo pipefail
repo="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/nollard-prefix-failures.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
export NOLLARD_WINEPREFIX="$scratch/prefix"
source "$repo/scripts/lib/common.sh"
source "$repo/scripts/lib/wine.sh"

# wine reg add KEY /v NAME ...: records NAME in the prefix, unless the
# count in $scratch/fail-NAME says it must fail (decremented; "always" never
# runs out).
cat >"$scratch/bin/wine" <<'STAND_IN'
#!/usr/bin/env bash
[ "$1 $2" = "reg add" ] || exit 0
name="$5"
left="$(cat "$SCRATCH/fail-$name" 2>/dev/null || echo 0)"
if [ "$left" = always ]; then exit 1; fi
if [ "$left" -gt 0 ]; then
  echo $((left - 1)) >"$SCRATCH/fail-$name"
  exit 1
fi
echo "$name" >>"$WINEPREFIX/settings"
STAND_IN
printf '#!/usr/bin/env bash\nmkdir -p "$WINEPREFIX"\n' >"$scratch/bin/wineboot"
printf '#!/usr/bin/env bash\nexit 0\n' >"$scratch/bin/wineserver"
chmod +x "$scratch/bin/"*
export PATH="$scratch/bin:$PATH" SCRATCH="$scratch"

has_settings() {
  grep -qx Version "$WINEPREFIX/settings" 2>/dev/null &&
    grep -qx ShowCrashDialog "$WINEPREFIX/settings" 2>/dev/null
}
stamp() { cat "$WINEPREFIX/.nollard-ready" 2>/dev/null; }
check() {
  if ! eval "$2"; then
    echo "$1: expected $2"
    exit 1
  fi
}

# A new prefix whose crash-dialog setting fails once: written at the second
# try, and the prefix is marked current.
echo 1 >"$scratch/fail-ShowCrashDialog"
wine_prepare 2>"$scratch/log"
check "one failed try, new prefix" 'has_settings && [ "$(stamp)" = "$wine_prefix_version" ]'
echo "a setting that failed once is written at the second try"

# A new prefix whose setting never takes: not marked current, and the
# preparation says so; the next one, with Wine working again, writes it.
rm -rf "$WINEPREFIX" "$scratch/fail-"*
echo always >"$scratch/fail-ShowCrashDialog"
wine_prepare 2>"$scratch/log"
check "failing setting, new prefix" '[ -d "$WINEPREFIX" ] && [ "$(stamp)" != "$wine_prefix_version" ]'
check "failing setting, new prefix" 'grep -q "settings of Wine prefix .* could not be written" "$scratch/log"'
rm -f "$scratch/fail-"*
wine_prepare 2>"$scratch/log"
check "next preparation" 'has_settings && [ "$(stamp)" = "$wine_prefix_version" ]'
echo "a new prefix whose settings failed gets them at its next preparation"

# The same for a prefix of an older version.
: >"$WINEPREFIX/settings"
echo 1 >"$WINEPREFIX/.nollard-ready"
echo always >"$scratch/fail-Version"
wine_prepare 2>"$scratch/log"
check "failing setting, older prefix" '[ "$(stamp)" = 1 ]'
check "failing setting, older prefix" 'grep -q "settings of Wine prefix .* could not be written" "$scratch/log"'
rm -f "$scratch/fail-"*
wine_prepare 2>"$scratch/log"
check "older prefix, next preparation" 'has_settings && [ "$(stamp)" = "$wine_prefix_version" ]'
echo "a prefix is marked current only once its settings are written"
