#!/usr/bin/env python3
"""Shows that the registration check refuses what it must.

Builds two small ctest trees in a scratch folder: one whose tests all run
through the runner as they should, which the check must pass, and one with a
planted test for each way a test can escape the runner's verdict, which the
check must refuse, naming each planted test and only those.
"""
import argparse
import os
import subprocess
import sys
import tempfile

# Test name, then the CMake lines that register it (@RUNNER@ is the runner).
SOUND = [
    ("gtest_ok", "add_test(NAME gtest_ok COMMAND @RUNNER@ --gtest -- /bin/true)"),
    ("end_line_ok", "add_test(NAME end_line_ok COMMAND @RUNNER@ --end-line done -- /bin/true)"),
]
# Test name, its registration, and the error the check must give for it.
PLANTED = [
    ("disabled", "add_test(NAME disabled COMMAND @RUNNER@ --gtest -- /bin/true)\n"
     "set_tests_properties(disabled PROPERTIES DISABLED TRUE)",
     "disabled sets DISABLED"),
    ("will_fail", "add_test(NAME will_fail COMMAND @RUNNER@ --gtest -- /bin/true)\n"
     "set_tests_properties(will_fail PROPERTIES WILL_FAIL TRUE)",
     "will_fail sets WILL_FAIL"),
    ("pass_expression", "add_test(NAME pass_expression COMMAND @RUNNER@ --gtest -- /bin/true)\n"
     "set_tests_properties(pass_expression PROPERTIES PASS_REGULAR_EXPRESSION x)",
     "pass_expression sets PASS_REGULAR_EXPRESSION"),
    ("no_runner", "add_test(NAME no_runner COMMAND /bin/true)",
     "no_runner does not run through @RUNNER@: ['/bin/true']"),
]


def check(args, registrations, scratch):
    """Configures a tree with these registrations and runs the check on it."""
    source = os.path.join(scratch, "source")
    build = os.path.join(scratch, "build")
    os.makedirs(source)
    lines = ["cmake_minimum_required(VERSION 3.25)", "project(plants NONE)", "enable_testing()"]
    lines += [text.replace("@RUNNER@", args.runner) for _, text in registrations]
    with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    subprocess.run([args.cmake, "-S", source, "-B", build], check=True, capture_output=True)
    return subprocess.run([sys.executable, args.checker, "--ctest", args.ctest, "--build-dir", build,
                           "--runner", args.runner], capture_output=True, text=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--ctest", required=True)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--runner", required=True)
    args = parser.parse_args()

    wrong = []
    with tempfile.TemporaryDirectory() as scratch:
        sound = check(args, SOUND, os.path.join(scratch, "sound"))
        if sound.returncode != 0 or sound.stdout != f"{len(SOUND)} tests run through the test runner\n":
            wrong.append(f"the sound tree was refused: exit {sound.returncode}, "
                         f"{sound.stdout!r}, {sound.stderr!r}")
        planted = check(args, SOUND + [(name, text) for name, text, _ in PLANTED],
                        os.path.join(scratch, "planted"))
        expected = sorted(f"[nollard] error: {error.replace('@RUNNER@', args.runner)}"
                          for _, _, error in PLANTED)
        errors = sorted(planted.stderr.splitlines())
        if planted.returncode != 1 or errors != expected:
            wrong.append(f"the planted tree: exit {planted.returncode}, errors {errors}, "
                         f"expected {expected}")
    for failure in wrong:
        print(f"[nollard] error: {failure}", file=sys.stderr)
    if wrong:
        return 1
    print(f"registration check: {len(PLANTED)} planted registrations refused")
    return 0


if __name__ == "__main__":
    sys.exit(main())
