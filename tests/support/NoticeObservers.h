// The capture notices of a test program, recorded by its tests. NoticeObservers.cpp, linked into a test
// program, defines for that whole program where every notice raised goes besides its window: to the observers
// a test installed.
#pragma once

#include <functional>
#include <string>

#include "qtx2gui/source/ui/CaptureNotices.h"

namespace noticeobservers {

// Each is given every notice raised (the text as raised, without the window's title). On the GUI thread.
using Observer = std::function<void(int kind, const std::string& text)>;
using OwnedObserver = std::function<void(int kind, unsigned owner, const std::string& text)>;
// Install an observer (an empty one: none); each returns the previous one.
Observer setObserver(Observer observer);
OwnedObserver setOwnedObserver(OwnedObserver observer);

}  // namespace noticeobservers
