#include "support/MessageBoxHooks.h"

#include <QApplication>

#include <mutex>
#include <utility>

namespace {

std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}
MessageBoxHook& boxHook()
{
    static MessageBoxHook h;
    return h;
}
MessageBeepHook& beepHook()
{
    static MessageBeepHook h;
    return h;
}

}  // namespace

MessageBoxHook setMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    std::swap(boxHook(), hook);
    return hook;
}

MessageBeepHook setMessageBeepHook(MessageBeepHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    std::swap(beepHook(), hook);
    return hook;
}

int answerMessageBox(const MessageBoxRequest& request)
{
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        hook = boxHook();
    }
    return hook ? hook(request) : showModalBox(request);
}

void soundMessageBeep(UINT type)
{
    MessageBeepHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        hook = beepHook();
    }
    if (hook)
        hook(type);
    else
        QApplication::beep();
}
