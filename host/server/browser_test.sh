#!/bin/sh
# The explorer in a real browser: Debian's chromium, headless, driven by puppeteer-core.
# browser_test.sh FHOST PLUGIN_DIR WORK_DIR. Exit 77 (skipped) where chromium or npm is missing.
set -e
fhost=$1 plugins=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
chromium=$(command -v chromium || true)
if [ -z "$chromium" ] || ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIPPED: the explorer's browser test needs chromium, node and npm (make deps installs them)"
  exit 77
fi
mkdir -p "$work"
cp "$here/package.json" "$work/package.json"
# puppeteer-core brings no browser; the install only fetches the npm package itself.
if [ ! -d "$work/node_modules/puppeteer-core" ]; then
  (cd "$work" && timeout 240 npm install --no-audit --no-fund --loglevel=error) || {
    echo "SKIPPED: npm could not install puppeteer-core"
    exit 77
  }
fi
NODE_PATH="$work/node_modules" exec timeout 240 node "$here/browser_test.mjs" "$fhost" "$plugins" "$chromium" "$work" "$here/../cli/png_tool.py"
