#include "qtx2gui/source/ui/Notifier.h"

#include "qtx2gui/platform/window/CWnd.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/source/ui/UserMessages.h"

#include <thread>

void Notifier::setFrame(CWnd* frame)
{
    frame_.exchange(frame, std::memory_order_acq_rel);
}

void Notifier::postMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (CWnd* frame = getFrame())
        frame->PostMessage(message, wParam, lParam);
}

void Notifier::postDocEvent(WORD documentId, WORD eventCode) const
{
    postMessage(WM_COMMAND, MAKEWPARAM(documentId, eventCode), 0);
    std::this_thread::yield();
}

void Notifier::postInfo(UINT stringId) const
{
    postMessage(UWM_SHOW_INFO_MSG, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postWarning(UINT stringId) const
{
    postMessage(UWM_SHOW_WARNING_MSG, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postStoppedWarning(UINT stringId) const
{
    postMessage(UWM_SHOW_STOPPED_MSG, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postStatusText(UINT stringId) const
{
    postMessage(UWM_SET_STATUS_TEXT, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postAdcOverload(UINT stringId) const
{
    postMessage(UWM_ADC_OVERLOAD, 0, static_cast<LPARAM>(stringId));
}

void Notifier::postCommError(int errorCode) const
{
    postMessage(UWM_COMM_ERROR, 0, static_cast<LPARAM>(errorCode));
}

void Notifier::postConnectionLost(UINT stringId) const
{
    postWarning(stringId);
    postStatusText(61223);
}

Notifier& getNotifier()
{
    static Notifier notifier;
    return notifier;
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
    });
}
