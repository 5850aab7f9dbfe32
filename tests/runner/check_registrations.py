#!/usr/bin/env python3
"""Checks that every test of a build tree runs through the test runner.

ctest lists the tests it would run (with their commands and properties);
each must start with the runner and one of its ways of judging, and none may
carry a property that lets ctest judge by itself: a pass or fail expression
(ctest then ignores the exit code), an expected failure or a skip code; nor
may it be disabled (ctest lists it as "Not Run (Disabled)" and still exits
with code 0).
"""
import argparse
import json
import os
import subprocess
import sys

JUDGES = ("--gtest", "--end-line")
OWN_VERDICTS = ("WILL_FAIL", "PASS_REGULAR_EXPRESSION", "FAIL_REGULAR_EXPRESSION",
                "SKIP_REGULAR_EXPRESSION", "SKIP_RETURN_CODE", "DISABLED")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ctest", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--runner", required=True)
    args = parser.parse_args()

    listing = subprocess.run([args.ctest, "--show-only=json-v1"], cwd=args.build_dir,
                             check=True, capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    runner = os.path.realpath(args.runner)
    failures = []
    for test in tests:
        name = test["name"]
        command = test.get("command", [])
        if not command or os.path.realpath(command[0]) != runner:
            failures.append(f"{name} does not run through {args.runner}: {command}")
        elif len(command) < 2 or command[1] not in JUDGES:
            failures.append(f"{name} gives the runner no way to judge: {command}")
        for prop in test.get("properties", []):
            if prop["name"] in OWN_VERDICTS:
                failures.append(f"{name} sets {prop['name']}")
    for failure in failures:
        print(f"[nollard] error: {failure}", file=sys.stderr)
    if not tests:
        print("[nollard] error: ctest lists no test", file=sys.stderr)
        return 1
    if failures:
        return 1
    print(f"{len(tests)} tests run through the test runner")
    return 0


if __name__ == "__main__":
    sys.exit(main())
