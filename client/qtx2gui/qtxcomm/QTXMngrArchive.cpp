// The manager's archive client and its source, the arc DAQ class client of the open connection.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/docfmt/ArchiveClient.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/UserMessages.h"

namespace {

// The arc DAQ class client as the archive client's source of records.
class ArcDaqSource : public ArcRecordSource {
public:
    // Borrows the class client and does not delete it. Both calls dereference it unchecked, so a
    // source must be made only for a non-null client, as attachArchive does.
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
    // A null client yields a null source, so the archive is told that it has no sink instead of
    // getting a source that would dereference null.
    p_arcSource_ = p_daq != nullptr ? std::make_unique<ArcDaqSource>(p_daq) : nullptr;
    archive_.setSink(p_arcSource_.get());
}

// The sink is cleared before the source is destroyed; the other order would leave the archive
// holding a pointer to a deleted object.
void QTXMngr::detachArchive()
{
    archive_.setSink(nullptr);
    p_arcSource_.reset();
}

// Keeps at most one waiting notice per kind and owner. If "2 lost" of kind 3 is still waiting when
// "3 lost" arrives from the same owner, the entry keeps its place in the queue, its text becomes
// "3 lost" and no second message is posted.
void QTXMngr::postNotice(int kind, const std::string& text, unsigned owner)
{
    {
        std::lock_guard<CriticalSection> guard(textLock_);
        // NOTICE_OTHER collects unrelated warnings, so replacing a waiting text would lose a
        // different one; each is queued separately.
        if (kind != NOTICE_OTHER) {
            for (auto& waiting : warningTexts_) {
                if (waiting.kind == kind && waiting.owner == owner && !waiting.withdrawn) {
                    waiting.text = text;  // already announced
                    return;
                }
            }
        }
        warningTexts_.push_back(WaitingNotice{kind, text, false, owner});
    }
    // Posted after the entry is queued, so the handler can find it, and outside the lock, so
    // textLock_ is not held during the call into the Notifier.
    getNotifier().postMessage(UWM_SHOW_WARNING_MSG, WARNING_TEXT_WAITING, 0);
}

void QTXMngr::withdrawNotice(int kind, unsigned owner)
{
    {
        std::lock_guard<CriticalSection> guard(textLock_);
        const auto same = [kind, owner](const WaitingNotice& waiting) {
            return waiting.kind == kind && waiting.owner == owner;
        };
        // Earlier withdrawals of the pair go too, so only the new one remains. Messages already
        // posted for erased entries still arrive, which is why takeNotice must be able to find the
        // queue empty.
        warningTexts_.erase(std::remove_if(warningTexts_.begin(), warningTexts_.end(), same),
                            warningTexts_.end());
        warningTexts_.push_back(WaitingNotice{kind, std::string(), true, owner});
    }
    getNotifier().postMessage(UWM_SHOW_WARNING_MSG, WARNING_TEXT_WAITING, 0);
}

void QTXMngr::withdrawShownNotice(int kind, unsigned owner)
{
    {
        std::lock_guard<CriticalSection> guard(textLock_);
        // A waiting withdrawal does not count as news: withdrawNotice then replaces it with a
        // fresh one at the end of the queue.
        for (const auto& waiting : warningTexts_) {
            if (waiting.kind == kind && waiting.owner == owner && !waiting.withdrawn)
                return;
        }
    }
    withdrawNotice(kind, owner);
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
    // Moving the string out leaves the optional engaged; without the reset the next call would
    // report a text again.
    statusText_.reset();
    return true;
}

void QTXMngr::setReceiverDrops(uint64_t count, bool atLeast)
{
    // Flag and count share one atomic word, so a reader cannot pair the count of one call with the
    // flag of another. The count is masked first so that it cannot set the flag bit.
    receiverDrops_.store((count & ~DROPS_AT_LEAST) | (atLeast ? DROPS_AT_LEAST : 0));
}

uint64_t QTXMngr::getReceiverDrops(bool* p_atLeast) const
{
    const uint64_t drops = receiverDrops_.load();
    if (p_atLeast != nullptr) {
        *p_atLeast = (drops & DROPS_AT_LEAST) != 0;
    }
    return drops & ~DROPS_AT_LEAST;
}

std::string QTXMngr::getReceiverDropsText() const
{
    bool atLeast = false;
    const uint64_t count = getReceiverDrops(&atLeast);
    if (count == 0) {
        return atLeast ? "DROPPED" : "";
    }
    return "DROPPED " + std::to_string(count) + (atLeast ? "+" : "");
}

bool QTXMngr::takeNotice(int& kind, std::string& out, bool* p_withdrawn, unsigned* p_owner)
{
    std::lock_guard<CriticalSection> guard(textLock_);
    // A caller that knows no withdrawals passes over them.
    while (p_withdrawn == nullptr && !warningTexts_.empty() && warningTexts_.front().withdrawn)
        warningTexts_.pop_front();
    // Tested after the loop above, which may have emptied the queue. On false, none of the
    // caller's outputs has been written.
    if (warningTexts_.empty()) {
        return false;
    }
    kind = warningTexts_.front().kind;
    out = warningTexts_.front().text;
    if (p_withdrawn != nullptr)
        *p_withdrawn = warningTexts_.front().withdrawn;
    if (p_owner != nullptr)
        *p_owner = warningTexts_.front().owner;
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
