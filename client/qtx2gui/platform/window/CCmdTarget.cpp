/*
 * Looks up and runs command and update handlers, and holds back deletions while any of them is
 * running. Each handler call sits in a HandlerScope that raises a shared depth count; deleters
 * handed in meanwhile wait in a list. When the count returns to zero, a flush is queued on the
 * event loop, so objects die after the handler's callers have unwound. The shared state has no
 * lock.
 */
#include "qtx2gui/platform/window/CCmdTarget.h"

#include "qtx2gui/platform/window/CCmdUI.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <vector>

namespace {

int& depth()
{
    static int d = 0;
    return d;
}

std::vector<std::function<void()>>& doomed()
{
    static std::vector<std::function<void()>> d;
    return d;
}

bool& flushQueued()
{
    static bool q = false;
    return q;
}

void flush()
{
    // Cleared before the depth test so that a later scope end can queue again. Example: a flush
    // queued by one handler is delivered in a nested event loop of the next, at depth 1; it
    // returns here, and that handler's end queues another.
    flushQueued() = false;
    if (depth() > 0)
        return;  // a nested event loop inside a handler: the outer handler's end flushes again
    // A deleter may add further deletions, so each round runs a swapped-out batch and the loop
    // goes on until the list stays empty.
    while (!doomed().empty()) {
        std::vector<std::function<void()>> now;
        now.swap(doomed());
        for (auto& d : now)
            d();
    }
}

void scheduleFlush()
{
    if (flushQueued() || doomed().empty())
        return;
    if (QCoreApplication::instance() == nullptr) {
        flush();  // no event loop can be inside a handler
        return;
    }
    flushQueued() = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { flush(); }, Qt::QueuedConnection);
}

}  // namespace

void CCmdTarget::onControl(UINT id, UINT code, CommandHandler handler)
{
    commands_[{id, code}] = std::move(handler);
}

void CCmdTarget::onUpdate(UINT id, UpdateHandler handler)
{
    updates_[id] = std::move(handler);
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CmdRequest& request)
{
    return handleHere(id, request);
}

BOOL CCmdTarget::handleHere(UINT id, CmdRequest& request)
{
    switch (request.kind) {
    case CmdRequest::Run: {
        // The id and code must both match; there is no fallback to a handler registered for code
        // 0.
        auto it = commands_.find({id, request.code});
        if (it == commands_.end())
            return FALSE;
        CommandHandler handler = it->second;  // the handler may replace itself
        HandlerScope scope;
        handler();
        return TRUE;
    }
    case CmdRequest::Update: {
        auto it = updates_.find(id);
        if (it == updates_.end())
            return FALSE;
        UpdateHandler handler = it->second;
        HandlerScope scope;
        handler(request.ui);
        return TRUE;
    }
    case CmdRequest::Probe:
        return commands_.count({id, request.code}) != 0 ? TRUE : FALSE;
    }
    return FALSE;
}

HandlerScope::HandlerScope()
{
    ++depth();
}

HandlerScope::~HandlerScope()
{
    if (--depth() == 0)
        scheduleFlush();
}

bool HandlerScope::active()
{
    return depth() > 0;
}

void deleteAfterHandlers(std::function<void()> deleter)
{
    if (depth() == 0) {
        deleter();
        return;
    }
    doomed().push_back(std::move(deleter));
}

void flushDeferredDeletes()
{
    flush();
}
