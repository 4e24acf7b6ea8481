#pragma once

#include "qtx2gui/platform/window/CWnd.h"

// A static text (QLabel, or a group box frame); its text is the window text.
class CStatic : public CWnd {
public:
    CStatic() { setControl(true); }
};
