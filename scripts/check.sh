#!/bin/sh
# check.sh: builds the release preset and runs the check suite with its report.
. "$(dirname "$0")/common.sh"
build_preset release
run_checks build/release "portkit host report (release, uid $(id -u))"
