#!/usr/bin/env bash
# Runs check-commands on altered copies of the two lists, as they would read
# if wine had been installed by hand and left out of the bootstrap: the wine
# commands credited to wine64 and the package wine not listed. The check must
# fail and name wine as the package to add.
set -uo pipefail
scripts="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sed -E 's/^(wine[a-z]*)[[:space:]]+wine[[:space:]]/\1 wine64 /' "$scripts/lib/commands.txt" >"$work/commands.txt"
sed -E 's/(^|[[:space:]])wine([[:space:]]|$)/\1\2/' "$scripts/lib/packages.txt" >"$work/packages.txt"
if grep -qE '(^|[[:space:]])wine([[:space:]]|$)' "$work/packages.txt" ||
   ! grep -qE '^wineserver wine64 ' "$work/commands.txt"; then
  echo "the lists did not change as this test expects" >&2
  exit 1
fi
output="$(/usr/bin/python3 "$scripts/check-commands" --packages "$work/packages.txt" \
  --commands "$work/commands.txt" 2>&1)"
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 1 ]; then
  echo "expected the check to fail with exit code 1, got $status" >&2
  exit 1
fi
for command in wine wineboot wineserver; do
  if ! grep -q "command '$command' is not brought by the listed packages.*add the Debian package 'wine' to" <<<"$output"; then
    echo "expected a failure for '$command' naming the package wine" >&2
    exit 1
  fi
done
echo "the check failed and named the package wine"
