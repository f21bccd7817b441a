#!/bin/sh
# Starts a persistent wineserver for the test run. All stdio is detached: ctest waits for every
# process that holds a test's pipes.
mkdir -p "$WINEPREFIX" || exit 1
wineserver -k </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1 || exit 1
wine wineboot </dev/null >/dev/null 2>&1 || exit 1
# Captions without a window manager; a crashing test prints a backtrace instead of a dialog.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
exit 0
