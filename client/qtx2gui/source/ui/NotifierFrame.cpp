// The notifier's side that reaches the window layer: the main frame as its target, and the texts
// of the string ids its messages carry.

#include "qtx2gui/platform/window/CWnd.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/source/ui/Notifier.h"

namespace {

// Posts to the frame of the moment; one for the process, so a post racing setFrame never meets a
// target that has gone.
class FrameTarget : public NotifyTarget {
public:
    void postMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (CWnd* frame = getNotifier().getFrame())
            frame->PostMessage(message, wParam, lParam);
    }
};

FrameTarget& frameTarget()
{
    static FrameTarget target;
    return target;
}

}  // namespace

void Notifier::setFrame(CWnd* frame)
{
    frame_.exchange(frame, std::memory_order_acq_rel);
    setTarget(frame != nullptr ? &frameTarget() : nullptr);
}

void registerNotifierStrings()
{
    RegisterStrings({
        {57345, "Ready"},
        {61216, "Your connection to the QTX2 has been lost!"},
        {61218, "Unable to stop the data acquisition!"},
        {61219, "Unable to start the data acquisition!"},
        {61221, "Connected to the QTX2."},
        {61222, "Scanning..."},
        {61223, "Not connected. Select \"Connection->New...\" from the main menu."},
        {61235, "And error occured while saving this document - save failed."},
        {61236,
         "Overload condition detected on the voltage channel input! Restarting the acquisition will clear the "
         "overload condition."},
        {61237,
         "Overload condition detected on the current channel input!  Restarting the acquisition will clear "
         "the overload condition."},
        {61238, "Overload condition detected on both the voltage and current input channels! Restarting the "
                "acquisition will clear the overload condition."},
        {61265, "Waiting for trigger event..."},
        {61266, "Trigger event detected - collecting data..."},
        {61268, "Downloading transient data..."},
        {61269, "Transient detected!"},
        {61282, "Reconnecting to the QTX2 receiver..."},
        {61292, "The configuration for the current operating mode has been changed by another client. Data "
                "acquisition has been stopped."},
        {61322, "Communication error!"},
        {61340, "Sweep dropped: not all of its segments arrived in order."},
        {61341, "Time-domain record dropped: not all of its segments arrived in order."},
    });
}
