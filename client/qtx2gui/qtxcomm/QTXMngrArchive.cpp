// The manager's archive client and its source, the arc DAQ class client of the open connection.
#include <memory>
#include <mutex>

#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/docfmt/ArchiveClient.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/UserMessages.h"

namespace {

// The arc DAQ class client as the archive client's source of records.
class ArcDaqSource : public ArcRecordSource {
public:
    explicit ArcDaqSource(CCArcDAQ* p_daq) : p_daq_(p_daq) {}
    int getNextDataset(ArcFile* p_ds) override { return p_daq_->getNextDataset(p_ds); }
    int getNumPending() override { return p_daq_->getNumPending(); }

private:
    CCArcDAQ* p_daq_;
};

}  // namespace

ArchiveClient* QTXMngr::getArchiveClient()
{
    return &archive_;
}

void QTXMngr::attachArchive(CCArcDAQ* p_daq)
{
    p_arcSource_ = p_daq != nullptr ? std::make_unique<ArcDaqSource>(p_daq) : nullptr;
    archive_.setSink(p_arcSource_.get());
}

void QTXMngr::detachArchive()
{
    archive_.setSink(nullptr);
    p_arcSource_.reset();
}

void QTXMngr::postNotice(int kind, const std::string& text)
{
    {
        std::lock_guard<CriticalSection> guard(textLock_);
        if (kind != NOTICE_OTHER) {
            for (auto& waiting : warningTexts_) {
                if (waiting.first == kind) {
                    waiting.second = text;  // already announced
                    return;
                }
            }
        }
        warningTexts_.emplace_back(kind, text);
    }
    getNotifier().postMessage(UWM_SHOW_WARNING_MSG, WARNING_TEXT_WAITING, 0);
}

void QTXMngr::postStatusText(const std::string& text)
{
    {
        std::lock_guard<CriticalSection> guard(textLock_);
        statusText_ = text;
    }
    getNotifier().postMessage(UWM_SET_STATUS_TEXT, STATUS_TEXT_WAITING, 0);
}

bool QTXMngr::takeStatusText(std::string& out)
{
    std::lock_guard<CriticalSection> guard(textLock_);
    if (!statusText_) {
        return false;
    }
    out = std::move(*statusText_);
    statusText_.reset();
    return true;
}

bool QTXMngr::takeNotice(int& kind, std::string& out)
{
    std::lock_guard<CriticalSection> guard(textLock_);
    if (warningTexts_.empty()) {
        return false;
    }
    kind = warningTexts_.front().first;
    out = warningTexts_.front().second;
    warningTexts_.pop_front();
    return true;
}

void QTXMngr::setTransientOutcome(const std::string& text)
{
    std::lock_guard<CriticalSection> guard(textLock_);
    transientOutcome_ = text;
}

std::string QTXMngr::getTransientOutcome()
{
    std::lock_guard<CriticalSection> guard(textLock_);
    return transientOutcome_;
}
