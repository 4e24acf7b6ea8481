/*
 * Prefers the request's own dialog function; without one, showFileDialog answers.
 */
#include "qtx2gui/platform/window/CFileDialog.h"

std::optional<std::string> answerFileDialog(const FileDialogRequest& request)
{
    return request.dialog ? request.dialog() : showFileDialog(request);
}
