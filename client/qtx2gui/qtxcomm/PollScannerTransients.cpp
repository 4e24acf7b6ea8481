// Transient (arc) records: placeholder until the archive client is in.
#include "qtx2gui/qtxcomm/PollScanner.h"

void PollScanner::resetLastArcId() {}
void PollScanner::deleteArcFile() {}
bool PollScanner::transientDetected()
{
    return false;
}
bool PollScanner::transientDetectedInSweep()
{
    return false;
}
bool PollScanner::downloadTransients()
{
    return false;
}
bool PollScanner::hasPendingTransients()
{
    return false;
}
bool PollScanner::saveTransientFile(GUIArcCfgObj*)
{
    return false;
}
