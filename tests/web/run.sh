#!/usr/bin/env bash
# The browser test of the web build: builds it (scripts/web.sh), then plays it in headless
# Chromium posing as a phone (tests/web/phone.mjs). Not part of ./check or CI: it needs
# emscripten, Chromium and playwright-core, which this script installs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web.sh

scripts/deps.sh chromium
out=build/web/browser
mkdir -p "$out"
if [ ! -d "$out/node_modules/playwright-core" ]; then
  # Only the driver: the browser is Debian's.
  [ -f "$out/package.json" ] || echo '{"private": true}' >"$out/package.json"
  (cd "$out" && npm install --no-audit --no-fund --silent playwright-core)
fi
node tests/web/phone.mjs build/web "$out"
echo "screenshots: $out/{title,hall,study,upright,continue,offline}.png"
