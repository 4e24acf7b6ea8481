// What tests read of the notifier beyond what the program asks of it; the notifier names this peer as a
// friend, and the tests alone define it.
#pragma once

#include "qtx2gui/source/ui/Notifier.h"

struct NotifierPeer {
    // The target the posts go to now, or null.
    static NotifyTarget* getTarget(const Notifier& notifier) { return notifier.getTarget(); }
};
