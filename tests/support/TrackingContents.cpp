/*
 * Makes a window's contents with the maker kept in a function-local static, built on first use.
 */
#include "support/TrackingContents.h"

#include <utility>

#include "qtx2gui/source/ui/TrackingContents.h"

namespace {

trackingcontents::Maker& maker()
{
    static trackingcontents::Maker m;
    return m;
}

}  // namespace

trackingcontents::Maker trackingcontents::setMaker(Maker m)
{
    // After the swap the parameter holds the former maker, ready to return.
    std::swap(maker(), m);
    return m;
}

std::unique_ptr<StdDocContents> newTrackingContents()
{
    if (maker())
        return maker()();
    return std::make_unique<StdDocContents>();
}
