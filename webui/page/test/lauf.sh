#!/usr/bin/env bash
# Runs the page's browser tests (node's test runner, playwright-core, Debian's Chromium headless).
# Installs the pinned npm packages with `npm ci` when node_modules does not match package-lock.json.
# Exit 77 (skipped) only when Chromium is absent; every other lack is a failure.
set -euo pipefail
seite="$(cd "$(dirname "$0")/.." && pwd)"
cd "$seite"

chromium="${VORNA_CHROMIUM:-/usr/bin/chromium}"
if [ ! -x "$chromium" ]; then
  echo "Seitentests übersprungen: kein Chromium unter $chromium (scripts/install-deps.sh installiert es)."
  exit 77
fi
for werkzeug in node npm; do
  if ! command -v "$werkzeug" >/dev/null 2>&1; then
    echo "Seitentests: $werkzeug fehlt." >&2
    exit 1
  fi
done

stempel="node_modules/.vorna-lock"
if ! cmp -s package-lock.json "$stempel"; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stempel"
fi

exec node --test --test-concurrency=4 test/*.test.mjs
