#include "support/FileDialogHooks.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& fileDialogHookMutex()
{
    static std::mutex m;
    return m;
}
FileDialogHook& fileDialogHook()
{
    static FileDialogHook h;
    return h;
}

}  // namespace

FileDialogHook setFileDialogHook(FileDialogHook hook)
{
    std::lock_guard<std::mutex> lock(fileDialogHookMutex());
    std::swap(fileDialogHook(), hook);
    return hook;
}

std::optional<std::string> answerFileDialog(const FileDialogRequest& request)
{
    FileDialogHook hook;
    {
        std::lock_guard<std::mutex> lock(fileDialogHookMutex());
        hook = fileDialogHook();
    }
    if (hook)
        return hook(request);
    return request.dialog ? request.dialog() : showFileDialog(request);
}
