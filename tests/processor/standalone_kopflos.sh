#!/usr/bin/env bash
# Starts the stand-alone program on a virtual display with no sound card, lets it run, asks it
# to quit like Ctrl+C would, and expects a clean exit.
set -u
programm="$1"
heim=$(mktemp -d)
trap 'rm -rf "$heim"' EXIT

# Its own display number range, so parallel runs do not collide.
xvfb-run -a -s "-screen 0 1280x800x24" env HOME="$heim" XDG_CONFIG_HOME="$heim/.config" \
  bash -c '
    "$0" & pid=$!
    for _ in $(seq 1 50); do
      sleep 0.1
      kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "exited early with $?"; exit 1; }
    done
    kill -INT "$pid"
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "did not quit within 10 s"; kill -KILL "$pid"; exit 1
    fi
    wait "$pid"; rc=$?
    echo "exit code $rc"
    exit $rc
  ' "$programm"
