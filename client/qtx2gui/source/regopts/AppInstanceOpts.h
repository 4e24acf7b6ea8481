#pragma once

#include <cstdint>

#include "qtx2gui/source/regopts/Persistent.h"

struct StoredSection;

// The table of running instances, shared by every instance on the machine: one bit per instance slot in the
// unprefixed section "AppInstanceOpts". Read afresh each time a slot is taken or released.
class AppInstanceOpts : public Persistent {
public:
    static constexpr int MAX_INSTANCES = 8;

    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();

    AppInstanceOpts();

    // Reads "AppInstancesCode" (default 0) into the record and returns it.
    int32_t getAppInstancesCode();
    // Sets the record and writes "AppInstancesCode" at once; false when the store refused.
    bool setAppInstancesCode(int32_t mask);

    // Changes the stored mask in one store transaction, so that two instances starting or ending together both
    // count: mask = (stored & keep) | set. A store that refuses is reported on standard error.
    void updateAppInstancesCode(int32_t keep, int32_t set);

    void load();
    bool save();

private:
    int32_t AppInstancesCode_ = 0;
};
