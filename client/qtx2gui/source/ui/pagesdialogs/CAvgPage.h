#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"

#include "qtx/source/AvgExObj.h"

// The averaging page (page 1 of the tracking sheet): the extended averaging record, kept in the registry
// section "AvgEx". Holds no controls yet.
class CAvgPage : public CStdCfgPage {
public:
    static constexpr const char* SECTION = "AvgEx";

    explicit CAvgPage(StdCfgObj* p_cfg = nullptr) : CStdCfgPage(p_cfg) {}

    // Reloads the record from the registry (defaults for absent values).
    void loadAvgEx();
    bool saveAvgEx();
    AvgExObj& getAvgEx() { return avgEx_; }
    void setAvgEx(const AvgExObj& avgEx) { avgEx_ = avgEx; }

private:
    AvgExObj avgEx_;
};
