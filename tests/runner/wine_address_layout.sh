#!/usr/bin/env bash
# A Windows program started through scripts/wine-exec runs with its address
# space laid out without randomisation (wine_run in scripts/lib/wine.sh), so
# that its start never fails on the shared user data page.
#
#   wine_address_layout.sh REPO SUITE_PEER_EXE
set -uo pipefail
repo="$1"
peer="$2"
marker="NollardLayoutProbe$$"
# Waits for a window that never comes: a Windows process to look at.
"$repo/scripts/wine-exec" "$peer" wait --class "$marker" --seconds 60 >/dev/null 2>&1 &
runner=$!

pid=""
for _ in $(seq 1 600); do
  for dir in /proc/[0-9]*; do
    comm=""
    read -r comm 2>/dev/null <"$dir/comm"
    [ "$comm" = suite_peer.exe ] || continue
    if grep -qaF -- "$marker" "$dir/cmdline" 2>/dev/null; then
      pid="${dir#/proc/}"
      break 2
    fi
  done
  sleep 0.05
done
if [ -z "$pid" ]; then
  echo "suite_peer did not start within 30 s"
  exit 1
fi
personality="$(cat "/proc/$pid/personality")"
kill "$pid"
wait "$runner"

# ADDR_NO_RANDOMIZE
if (((0x$personality & 0x0040000) == 0)); then
  echo "suite_peer runs with a randomised address space (personality $personality)"
  exit 1
fi
echo "a Wine program runs with its address space laid out without randomisation"
