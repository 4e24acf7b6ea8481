/*
 * Hands each notice to two independent observers, one told the owner and one not. Either, both or
 * neither may be installed.
 */
#include "support/NoticeObservers.h"

#include <utility>

#include "support/HookSlot.h"

namespace {

HookSlot<noticeobservers::Observer>& noticeObserver()
{
    static HookSlot<noticeobservers::Observer> slot;
    return slot;
}

HookSlot<noticeobservers::OwnedObserver>& ownedNoticeObserver()
{
    static HookSlot<noticeobservers::OwnedObserver> slot;
    return slot;
}

}  // namespace

noticeobservers::Observer noticeobservers::setObserver(Observer observer)
{
    return noticeObserver().swap(std::move(observer));
}

noticeobservers::OwnedObserver noticeobservers::setOwnedObserver(OwnedObserver observer)
{
    return ownedNoticeObserver().swap(std::move(observer));
}

void noticeRaised(int kind, unsigned owner, const std::string& text)
{
    // Both observers are called, this one first; neither replaces the other.
    if (const noticeobservers::Observer o = noticeObserver().get())
        o(kind, text);
    // Read only after the first observer has run, so an owned observer installed by that one
    // already gets this notice.
    if (const noticeobservers::OwnedObserver o = ownedNoticeObserver().get())
        o(kind, owner, text);
}
