#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"

// The de-embedding page (page 2 of the tracking sheet). Holds no controls yet; its segment list
// ("DeeSegList") is read by the finished page.
class CDeembedPage : public CStdCfgPage {
public:
    explicit CDeembedPage(StdCfgObj* p_cfg = nullptr) : CStdCfgPage(p_cfg) {}

    // Reloads the segment list; nothing is held yet.
    void loadSegments() {}
};
