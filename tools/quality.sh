#!/usr/bin/env bash
# Sanitizers, fuzzing, soak and the per-frame benchmark.
#   quality.sh test BUILD | fuzz BUILD SECONDS | bench BUILD
set -euo pipefail
echo "quality: nothing yet"
