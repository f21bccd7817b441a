# Sourced by the packaging tests: a scratch folder removed on exit, the pass and fail counts,
# and no plugins folder inherited from the environment.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
ok() { passed=$((passed + 1)); }
bad() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
unset FHOST_PLUGINS
