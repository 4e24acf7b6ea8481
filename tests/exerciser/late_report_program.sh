#!/bin/sh
# Stands in for the program under the exerciser: begins a sanitizer report at once, writes its stacks some
# seconds later (as a sanitizer symbolising a deep stack does) and ends the way abort_on_error ends it.
echo "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010 at pc 0x1 bp 0x2 sp 0x3" >&2
echo "READ of size 8 at 0x602000000010 thread T0" >&2
sleep 4
echo "    #0 0x55d0 in StandInView::OnDraw() stand_in.cpp:12" >&2
echo "    #1 0x55d1 in StandInFrame::repaint() stand_in.cpp:34" >&2
echo "    #2 0x55d2 in main stand_in.cpp:56" >&2
echo "SUMMARY: AddressSanitizer: heap-use-after-free stand_in.cpp:12 in StandInView::OnDraw()" >&2
kill -ABRT $$
