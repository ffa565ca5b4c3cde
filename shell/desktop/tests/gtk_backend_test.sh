#!/usr/bin/env bash
# Runs the GTK backend's tests on a virtual screen with a private home.
#   usage: gtk_backend_test.sh TEST_EXECUTABLE [GTEST_ARGUMENTS...]
set -u
source "$(dirname "$0")/common.sh"
private_home
start_screen
"$1" --gtest_brief=1 "${@:2}" 2>"$work/app.err"
status=$?
grep -q "CRITICAL" "$work/app.err" && fail "the backend reported a critical error"
[ "$status" -eq 0 ] || fail "the backend's tests failed"
echo "PASS"
