/*
 * Turns each kind of report into one window message and hands it to the current target. The post
 * functions all end in postMessage(), which drops the message when no target is set. String ids
 * and error codes travel in lParam, with wParam 0.
 */
#include "qtx2gui/source/ui/Notifier.h"

#include "qtx2gui/source/ui/UserMessages.h"

#include <thread>

void Notifier::setTarget(NotifyTarget* target)
{
    // The release half makes the target's setup visible to a thread that loads the pointer with
    // acquire.
    target_.exchange(target, std::memory_order_acq_rel);
}

void Notifier::postMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Loaded once, so the null test and the call use the same target even if setTarget() runs in
    // between.
    if (NotifyTarget* target = getTarget())
        target->postMessage(message, wParam, lParam);
}

void Notifier::postDocEvent(WORD documentId, WORD eventCode) const
{
    // Document 5 with event 2 gives wParam 0x00020005.
    postMessage(WM_COMMAND, MAKEWPARAM(documentId, eventCode), 0);
    std::this_thread::yield();
}

void Notifier::postInfo(UINT stringId) const
{
    postMessage(UWM_SHOW_INFO_MSG, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postWarning(UINT stringId) const
{
    postMessage(UWM_SHOW_WARNING_MSG, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postStoppedWarning(UINT stringId) const
{
    postMessage(UWM_SHOW_STOPPED_MSG, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postStatusText(UINT stringId) const
{
    postMessage(UWM_SET_STATUS_TEXT, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postAdcOverload(UINT stringId) const
{
    postMessage(UWM_ADC_OVERLOAD, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postCommError(int errorCode) const
{
    postMessage(UWM_COMM_ERROR, 0, static_cast<LPARAM>(errorCode));
}

void Notifier::postConnectionLost(UINT stringId) const
{
    postWarning(stringId);
    postStatusText(61223);
}

Notifier& getNotifier()
{
    static Notifier notifier;
    return notifier;
}
