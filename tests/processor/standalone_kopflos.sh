#!/usr/bin/env bash
# Starts the stand-alone program on a virtual display with no sound card, waits for its window,
# asks it to quit (SIGINT like Ctrl+C, SIGTERM like a session manager) and expects a clean exit
# with the settings saved, as after the close button.
set -u
programm="$1"

lauf() {
  local signal="$1"
  local heim
  heim=$(mktemp -d)
  # Its own display number range, so parallel runs do not collide.
  xvfb-run -a -s "-screen 0 1280x800x24" env HOME="$heim" XDG_CONFIG_HOME="$heim/.config" \
    bash -c '
      signal="$1"; programm="$2"
      "$programm" & pid=$!
      # The window shows within seconds; a program that dies first fails at once.
      fenster=0
      for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "exited early with $?"; exit 1; }
        if xwininfo -root -tree 2>/dev/null | grep -q "\"VORNA"; then fenster=1; break; fi
        sleep 0.1
      done
      if [ "$fenster" -ne 1 ]; then
        echo "no window within 30 s"; kill -KILL "$pid"; exit 1
      fi
      kill -"$signal" "$pid"
      for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      if kill -0 "$pid" 2>/dev/null; then
        echo "SIG$signal: did not quit within 10 s"; kill -KILL "$pid"; exit 1
      fi
      wait "$pid"; rc=$?
      echo "SIG$signal: exit code $rc"
      exit $rc
    ' _ "$signal" "$programm"
  local rc=$?
  if [ "$rc" -eq 0 ]; then
    # The close button path saves the plug-in state into the settings file.
    if ! grep -qs "filterState" "$heim/.config/VORNA!.settings"; then
      echo "SIG$signal: settings not saved"; ls -laR "$heim"; rc=1
    fi
  fi
  rm -rf "$heim"
  return "$rc"
}

status=0
lauf INT || status=1
lauf TERM || status=1
exit "$status"
