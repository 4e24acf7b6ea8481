#pragma once

#include "qtx2gui/platform/window/CWnd.h"

class QProgressBar;

// A progress bar over a QProgressBar; range 0 to 100 until set.
class CProgressCtrl : public CWnd {
public:
    CProgressCtrl() { setControl(true); }

    // Makes the bar as a child of `parent` at `rect` (parent client coordinates), hidden unless
    // the style has WS_VISIBLE; range 0 to 100.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);  // returns the previous position
    int GetPos() const;
    int OffsetPos(int delta) { return SetPos(GetPos() + delta); }

protected:
    QProgressBar* bar() const;
};
