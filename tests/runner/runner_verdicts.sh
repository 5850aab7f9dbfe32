#!/usr/bin/env bash
# Runs the test runner on the runner probe in every way a test program can end
# and compares each verdict with the one it must give: a program passes only
# when it ran to its end and said so, whatever its exit code.
#
#   runner_verdicts.sh RUNNER -- [EMULATOR...] PROBE
set -uo pipefail
runner="$1"
shift
[ "${1:-}" = "--" ] && shift
program=("$@")

# Verdict, how the runner judges, then the probe's arguments (separated by ";").
cases=(
  "passed|--gtest|--probe=pass"
  "passed|--gtest|--probe=skip;--gtest_filter=*SecondTest*"
  "failed|--gtest|--probe=overflow"
  "failed|--gtest|--probe=abort"
  "failed|--gtest|--probe=access-violation"
  "failed|--gtest|--probe=exit0"
  "failed|--gtest|--probe=fail"
  "failed|--gtest|--probe=pass;--gtest_filter=NoSuchSuite.*"
  "passed|--end-line=all checked|--say=all checked"
  "failed|--end-line=all checked|--say=all checked;--exit=3"
  "failed|--end-line=all checked|--say=not all checked"
)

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
  output="$(timeout 120 "$runner" "${judge[@]}" -- "${program[@]}" "${probe_args[@]}" 2>&1)"
  status=$?
  verdict="$(tr -d '\r' <<<"$output" | tail -n 1)"
  expected_status=0
  [ "$expected" = passed ] || expected_status=1
  if [[ "$verdict" == "[nollard] verdict: $expected"* ]] && [ "$status" -eq "$expected_status" ]; then
    echo "ok: $args -> $verdict"
    passed=$((passed + 1))
  else
    echo "WRONG: $args ($how) should be $expected, runner exited $status; its output:"
    printf '%s\n' "$output" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
done
echo "runner verdicts: $passed right, $failed wrong"
[ "$failed" -eq 0 ]
