/*
 * Builds a de-embedding segment and compares two of them by value.
 */
#include "qtx2gui/qtxcomm/DeeSegment.h"

DeeSegment::DeeSegment(const DeeSegParams& params, const std::string& name, bool isProbe)
    : params_(params), name_(name), isProbe_(isProbe)
{}

bool DeeSegment::operator==(const DeeSegment& other) const
{
    const DeeSegParams& a = params_;
    const DeeSegParams& b = other.params_;
    // The floats are compared exactly, without tolerance: 50 and 50.00001 differ.
    return a.Loss == b.Loss && a.Resv == b.Resv && a.Len == b.Len && a.Z0 == b.Z0 && a.Vp == b.Vp &&
           name_ == other.name_ && isProbe_ == other.isProbe_;
}
