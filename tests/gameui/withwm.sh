#!/bin/sh
# Runs a test program under a window manager (openbox) on the X server of $DISPLAY: starts it,
# waits until it manages the screen, runs the program and ends the window manager again.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
        echo "withwm.sh: openbox did not take the screen" >&2
        kill "$wm" 2>/dev/null
        exit 1
    fi
    sleep 0.1
done
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$rc"
