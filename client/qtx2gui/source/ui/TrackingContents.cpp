/*
 * Supplies the default tracking contents as a fresh object that the caller owns.
 */
#include "qtx2gui/source/ui/TrackingContents.h"

std::unique_ptr<StdDocContents> newTrackingContents()
{
    return std::make_unique<StdDocContents>();
}
