#!/usr/bin/env bash
# The browser test of the web build: builds and packs it (scripts/web.sh), then plays it in
# headless Chromium posing as phones (tests/web/phone.mjs). CI runs it after ./check. It needs
# emscripten, Chromium and playwright-core, which this script installs when they are missing;
# the driver is kept under ~/.cache/morrowgate-web beside the SDL stack.
#   tests/web/run.sh [ROUNDS]     ROUNDS: tab closings of each kind (20)
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web.sh

scripts/deps.sh chromium
cache=${MORROWGATE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/morrowgate-web}
driver=$cache/driver
# Only the driver, at a version known to drive Debian's Chromium: the browser is Debian's.
scripts/npm-tool.sh "$driver" playwright-core 1.66.1
out=build/web/browser
rm -rf "$out"
mkdir -p "$out"
cp "$driver/package.json" "$out/package.json"
ln -sfn "$driver/node_modules" "$out/node_modules"
node tests/web/phone.mjs build/web/site "$out" "${1:-20}"
echo "screenshots: $out/*.png"
