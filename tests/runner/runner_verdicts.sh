#!/usr/bin/env bash
# Runs the test runner on the runner probe in every way a test program can end
# and compares each verdict with the one it must give: a program passes only
# when it ran to its end and said so, and got through its exit, whatever its
# exit code.
#
#   runner_verdicts.sh RUNNER [--under-wine] -- [EMULATOR...] PROBE
#     --under-wine: the probe runs under Wine, and the rows that mean
#     something only there are run too.
set -uo pipefail
runner="$1"
shift
under_wine=0
if [ "${1:-}" = "--under-wine" ]; then
  under_wine=1
  shift
fi
[ "${1:-}" = "--" ] && shift
program=("$@")

# Verdict, how the runner judges, then the probe's arguments (separated by ";").
# A verdict is matched at its start: "failed (REASON" asks that REASON come
# first, so that no reason before it in the runner's order applies.
# The probe's third test prints --tail= bytes; 1.2 MB is far more than a pipe
# holds.
cases=(
  "passed|--gtest|--probe=pass"
  "passed|--gtest|--probe=skip;--gtest_filter=*SecondTest*"
  "passed|--gtest|--nul"
  "failed|--gtest|--probe=overflow"
  "failed|--gtest|--probe=abort"
  "failed|--gtest|--probe=access-violation"
  "failed|--gtest|--probe=exit0"
  "failed|--gtest|--probe=fake-summary"
  "failed|--gtest|--probe=thread-overflow"
  "failed|--gtest|--probe=fail"
  "failed|--gtest|--probe=fail;--tail=1200000;--exit=0"
  "failed|--gtest|--probe=pass;--gtest_filter=NoSuchSuite.*"
  "failed|--gtest|--say=no tests at all"
  "failed|--gtest|--at-exit=overflow"
  "failed|--gtest|--at-exit=access-violation"
  "failed|--gtest|--at-exit=quiet"
  "failed|--gtest|--at-exit=quiet;--at-exit-in=library"
  "failed|--gtest|--at-exit=quiet;--at-exit-in=local-static"
  "failed|--gtest|--at-exit=quiet;--at-exit-in=logger"
  "failed|--gtest|--at-exit=quiet;--at-exit-in=atexit"
  "failed|--gtest|--at-exit=quiet;--at-exit-in=thread-local"
  "failed|--gtest|--probe=child-end-line;--at-exit=quiet"
  # A passing child of its own, then a quiet exit: only the premature-exit
  # file, which the child must leave alone, shows the parent's end.
  "failed (GoogleTest's premature-exit file is left|--gtest|--probe=quiet-after-child"
  "passed|--end-line=all checked|--say=all checked"
  "passed|--end-line=all checked|--say=all checked;--tail=1200000"
  "failed|--end-line=all checked|--say=all checked;--exit=3"
  "failed|--end-line=all checked|--say=not all checked"
  "failed|--end-line=all checked|--say=all checked;--probe=thread-overflow"
)
# Natively a worker's stack overflow ends the whole program, which fails
# whatever the runner makes of the output; under Wine the program runs on.
wine_cases=(
  # Wine's report of the overflow lands after a line the probe began.
  "failed|--gtest|--probe=thread-overflow;--partial=progress: "
)
if [ "$under_wine" -eq 1 ]; then
  cases+=("${wine_cases[@]}")
fi

output="$(mktemp "${TMPDIR:-/tmp}/nollard-verdicts.XXXXXX")"
trap 'rm -f "$output"' EXIT

passed=0
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r expected how args <<<"$entry"
  IFS=';' read -ra probe_args <<<"$args"
  if [ "$how" = --gtest ]; then
    judge=(--gtest)
  else
    judge=(--end-line "${how#--end-line=}")
  fi
  # A probe that hangs instead of ending is a failure of this test too.
  timeout 120 "$runner" "${judge[@]}" -- "${program[@]}" "${probe_args[@]}" >"$output" 2>&1
  status=$?
  verdict="$(tail -n 1 "$output" | tr -d '\r')"
  expected_status=0
  [ "$expected" = passed ] || expected_status=1
  if [[ "$verdict" == "[nollard] verdict: $expected"* ]] && [ "$status" -eq "$expected_status" ]; then
    echo "ok: $args -> $verdict"
    passed=$((passed + 1))
  else
    echo "WRONG: $args ($how) should be $expected, runner exited $status; the end of its output:"
    tail -n 60 "$output" | tr -d '\0' | sed 's/^/    /'
    failed=$((failed + 1))
  fi
done
echo "runner verdicts: $passed right, $failed wrong"
[ "$failed" -eq 0 ]
