/*
 * Passes each file dialog request to the installed hook, else to the request's own dialog, else to
 * showFileDialog.
 */
#include "support/FileDialogHooks.h"

#include <utility>

#include "support/HookSlot.h"

namespace {

HookSlot<FileDialogHook>& fileDialogHook()
{
    // Built on first use, so a hook may be installed even during static initialisation.
    static HookSlot<FileDialogHook> slot;
    return slot;
}

}  // namespace

FileDialogHook setFileDialogHook(FileDialogHook hook)
{
    return fileDialogHook().swap(std::move(hook));
}

std::optional<std::string> answerFileDialog(const FileDialogRequest& request)
{
    if (const FileDialogHook hook = fileDialogHook().get())
        return hook(request);
    return request.dialog ? request.dialog() : showFileDialog(request);
}
