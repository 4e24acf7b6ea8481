#include "support/NoticeObservers.h"

#include <utility>

namespace {

noticeobservers::Observer& noticeObserver()
{
    static noticeobservers::Observer o;
    return o;
}

noticeobservers::OwnedObserver& ownedNoticeObserver()
{
    static noticeobservers::OwnedObserver o;
    return o;
}

}  // namespace

noticeobservers::Observer noticeobservers::setObserver(Observer observer)
{
    std::swap(noticeObserver(), observer);
    return observer;
}

noticeobservers::OwnedObserver noticeobservers::setOwnedObserver(OwnedObserver observer)
{
    std::swap(ownedNoticeObserver(), observer);
    return observer;
}

void noticeRaised(int kind, unsigned owner, const std::string& text)
{
    // Copies: an observer may install another.
    if (const noticeobservers::Observer o = noticeObserver())
        o(kind, text);
    if (const noticeobservers::OwnedObserver o = ownedNoticeObserver())
        o(kind, owner, text);
}
