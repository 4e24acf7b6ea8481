/*
 * Gives the notice hook an empty body, so calls have no effect.
 */
#include "qtx2gui/source/ui/CaptureNotices.h"

void noticeRaised(int, unsigned, const std::string&) {}
