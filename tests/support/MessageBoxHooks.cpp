/*
 * Keeps one hook for boxes and one for beeps in separate slots, so a test can replace either
 * alone; each request looks up its own slot.
 */
#include "support/MessageBoxHooks.h"

#include <QApplication>

#include <utility>

#include "support/HookSlot.h"

namespace {

HookSlot<MessageBoxHook>& boxHook()
{
    static HookSlot<MessageBoxHook> slot;
    return slot;
}
HookSlot<MessageBeepHook>& beepHook()
{
    static HookSlot<MessageBeepHook> slot;
    return slot;
}

}  // namespace

MessageBoxHook setMessageBoxHook(MessageBoxHook hook)
{
    return boxHook().swap(std::move(hook));
}

MessageBeepHook setMessageBeepHook(MessageBeepHook hook)
{
    return beepHook().swap(std::move(hook));
}

int answerMessageBox(const MessageBoxRequest& request)
{
    // The hook runs on a copy, with the slot unlocked, so it may raise another box or replace
    // itself.
    const MessageBoxHook hook = boxHook().get();
    return hook ? hook(request) : showModalBox(request);
}

void soundMessageBeep(UINT type)
{
    const MessageBeepHook hook = beepHook().get();
    if (hook)
        hook(type);
    else
        QApplication::beep();
}
