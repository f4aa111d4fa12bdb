#!/usr/bin/env python3
"""Floods an X window with input through the XTEST extension: pointer moves with
the button held, presses and releases, and resizes of the window, at a steady
rate. Used by scripts/window-flood.sh; needs only libX11 and libXtst (xdotool's).

    window-flood.py WINDOW_ID SECONDS EVENTS_PER_SECOND [RESIZE_SHARE [PRESS_SHARE]]

RESIZE_SHARE (default 0.05) is the part of the events that are resizes, PRESS_SHARE
(default 0.05) the part that press or lift the button. Prints the number of events sent."""
import ctypes
import random
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
x11.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def main():
    window = int(sys.argv[1], 0)
    seconds = float(sys.argv[2])
    rate = float(sys.argv[3])
    resize_share = float(sys.argv[4]) if len(sys.argv) > 4 else 0.05
    press_share = float(sys.argv[5]) if len(sys.argv) > 5 else 0.05
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    rng = random.Random(7)
    sent = 0
    held = False
    start = time.monotonic()
    batch = max(1, int(rate / 200))  # flushed 200 times a second
    while True:
        elapsed = time.monotonic() - start
        if elapsed >= seconds:
            break
        due = int(elapsed * rate)
        if sent >= due:
            time.sleep(0.5 / 200)
            continue
        for _ in range(min(batch, due - sent)):
            kind = rng.random()
            if kind < resize_share:
                x11.XResizeWindow(display, window, rng.randint(400, 1900), rng.randint(300, 1060))
            elif kind < resize_share + press_share:
                held = not held
                xtst.XTestFakeButtonEvent(display, 1, 1 if held else 0, 0)
            else:
                xtst.XTestFakeMotionEvent(display, -1, rng.randint(0, 1900), rng.randint(0, 1060), 0)
            sent += 1
        x11.XFlush(display)
    if held:
        xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XSync(display, 0)
    print(sent)


main()
