// The oldest notice of the connection manager that waits to be shown, whatever its kind.
#pragma once

#include <string>

#include "qtx2gui/qtxcomm/QTXMngr.h"

// False when none waits.
inline bool takeWarningText(QTXMngr& mngr, std::string& out)
{
    int kind = 0;
    return mngr.takeNotice(kind, out);
}
