#pragma once

#include "qtx2gui/source/regopts/Persistent.h"

struct StoredSection;

// The tool-link flag: whether the receiver answered the wafer-trigger class after the last connection
// (section "AppOpts", key "IsTL").
class AppOpts : public Persistent {
public:
    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();

    AppOpts();

    // Reads "IsTL" (default 0), sets the flag to (value != 0) and returns the value read.
    int loadIsTL();
    // Writes the flag as 0 or 1; false when the store refused.
    bool saveIsTL();

    bool isTL() const { return IsTL_; }
    void setIsTL(bool isTL) { IsTL_ = isTL; }

private:
    bool IsTL_ = false;
};
