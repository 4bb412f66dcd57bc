#!/bin/bash
# Runs the session print and keeps its files (preset ids masked) in a folder; diff -r two such folders.
# usage: vergleich.sh <vorna_abdruck program> <folder>
set -e
VORNA_ABDRUCK_ORDNER=/tmp/abdruck "$1" >/tmp/abdruck.log 2>&1 || { tail -20 /tmp/abdruck.log; exit 1; }
rm -rf "$2"; mkdir -p "$2"
for f in /tmp/abdruck/*.bin /tmp/abdruck/*.vorna; do sed -E 's/uuid="[^"]*"/uuid="-"/' "$f" > "$2/$(basename "$f")"; done
