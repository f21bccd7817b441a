#!/bin/sh
# gallery_test.sh FHOST LIBRARY...: each library's gallery page, opened in headless Chromium,
# loads every image, and its captions are the library's entry names.
# Exit 77 (skipped) where no Chromium is installed.
fhost=$1; shift
browser=$(command -v chromium || command -v chromium-browser || command -v google-chrome)
[ -n "$browser" ] || { echo "no chromium on PATH: skipped"; exit 77; }
sandbox=""; [ "$(id -u)" -eq 0 ] && sandbox="--no-sandbox"   # Chromium refuses to start as root otherwise
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failures=0; passed=0
for lib in "$@"; do
  name=$(basename "$lib" | sed 's/\.[^.]*$//')
  "$fhost" gallery "$lib" -o "$work/$name" --size 40x30 --maxiter 20 --threads 2 --no-large >/dev/null || { echo "FAIL: gallery $name"; failures=$((failures + 1)); continue; }
  # A thumbnail is the render of its entry at that size, pixel for pixel.
  kind=$("$fhost" list "$lib" --plugins "$(dirname "$lib")" >/dev/null && "$fhost" list --plugins "$(dirname "$lib")" | awk -v n="$name" '$1 == n {print $2}')
  role=--coloring; [ "$kind" = formula ] && role=--formula
  "$fhost" render $role "$lib:1" --size 40x30 --maxiter 20 --quiet -o "$work/$name.render.png" --plugins "$(dirname "$lib")" 2>/dev/null
  cmp -s "$work/$name.render.png" "$work/$name/$name-1.png" || { echo "FAIL: $name: thumbnail 1 differs from fhost render $role $name:1"; failures=$((failures + 1)); }
  "$browser" --headless $sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" --virtual-time-budget=10000 \
    --dump-dom "file://$work/$name/index.html" 2>/dev/null >"$work/$name.dom"
  total=$("$fhost" list "$lib" | sed -n '2,$p' | wc -l)
  if ! grep -q "<body data-loaded=\"$total\" data-broken=\"0\">" "$work/$name.dom"; then
    echo "FAIL: $name: not all $total images loaded: $(grep -o '<body[^>]*>' "$work/$name.dom")"; failures=$((failures + 1)); continue
  fi
  "$fhost" list "$lib" | sed -n '2,$p' | sed -E -e 's/  dialog( [0-9]+)?$//' -e 's/  "[^"]*"$//' >"$work/$name.want"
  grep -o '<pre class="entry">[^<]*</pre>' "$work/$name.dom" | sed -e 's/<[^>]*>//g' -e 's/&quot;/"/g' -e 's/&lt;/</g' \
    -e 's/&gt;/>/g' -e 's/&amp;/\&/g' >"$work/$name.got"
  if cmp -s "$work/$name.want" "$work/$name.got"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $name: captions differ from the entry names:"; diff "$work/$name.want" "$work/$name.got" | head; failures=$((failures + 1))
  fi
done
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
