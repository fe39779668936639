#!/usr/bin/env bash
# Installs one npm package at one version into a folder of its own (outside the checkout, kept
# between builds), and only when that folder does not hold that version yet.
#   scripts/npm-tool.sh FOLDER PACKAGE VERSION
set -euo pipefail
dir=$1 package=$2 version=$3
have=$(node -p "require('$dir/node_modules/$package/package.json').version" 2>/dev/null || true)
[ "$have" = "$version" ] && exit 0
mkdir -p "$dir"
[ -f "$dir/package.json" ] || echo '{"private": true}' >"$dir/package.json"
(cd "$dir" && npm install --no-audit --no-fund --silent "$package@$version")
