#pragma once

#include <string>

#include "qtx/source/StdCfgAttr.h"

// The five values of a de-embedding segment, in the receiver's order: Loss, Resv (reserved, stored and
// copied like the others), Len, Z0 (ohms, default 50) and Vp (relative phase velocity, default 1).
using DeeSegParams = StdDeembedSeg;

// One named de-embedding segment of the line between the sensor and the point of interest: a probe segment
// (reported by the receiver) or a cable segment (defined by the user). Names identify segments in a list.
class DeeSegment {
public:
    DeeSegment() = default;
    DeeSegment(const DeeSegParams& params, const std::string& name, bool isProbe);

    std::string getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    bool isProbe() const { return isProbe_; }
    void setIsProbe(bool isProbe) { isProbe_ = isProbe; }
    // The five values, to read and write in place.
    DeeSegParams* getParams() { return &params_; }
    const DeeSegParams* getParams() const { return &params_; }

    // All five values equal as floats (a NaN is never equal), the same name (case counts) and probe flag.
    bool operator==(const DeeSegment& other) const;
    bool operator!=(const DeeSegment& other) const { return !(*this == other); }

private:
    DeeSegParams params_;
    std::string name_;
    bool isProbe_ = false;
};
