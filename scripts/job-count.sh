#!/usr/bin/env bash
# Prints how many compilers and tests the build and test scripts run at once: QUORIND_JOBS
# where it is set and not empty, otherwise every processor this process may use (nproc
# counts those of its CPU affinity; a Mac has no nproc).
#
#   jobs="$(bash scripts/job-count.sh)"
set -euo pipefail

if [[ -n "${QUORIND_JOBS:-}" ]]; then
    if [[ ! "$QUORIND_JOBS" =~ ^[1-9][0-9]{0,3}$ ]]; then
        echo "QUORIND_JOBS must be a count of jobs from 1, not '$QUORIND_JOBS'" >&2
        exit 2
    fi
    echo "$QUORIND_JOBS"
elif command -v nproc > /dev/null; then
    nproc
else
    getconf _NPROCESSORS_ONLN
fi
