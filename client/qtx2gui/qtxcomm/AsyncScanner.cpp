/*
 * Runs a scan in which the receiver pushes its datasets, with one loop reading the link for
 * everybody. That loop sorts packets by type: pushed data is decoded, given to the analyzer and
 * acknowledged, while replies go to the asynchronous client, where the transactions of other
 * threads wait for them. Starting and stopping a scan are such transactions, so they need the loop
 * running and must not be called from it. A fatal error on the link ends the loop, the analyzer
 * and the connection together.
 */
#include "qtx2gui/qtxcomm/AsyncScanner.h"

#include <cstdio>

#include "common/io/IOExc.h"
#include "common/sys/Trace.h"
#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCTypes.h"
#include "qtx/client/HeartbeatThread.h"
#include "qtx/client/QTXAsyncClient.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/source/DateTimeUtil.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/CCSupervisor.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/Notifier.h"

AsyncScanner::AsyncScanner(QTXAsyncClient* p_client, CriticalSection* p_lock)
    : Scanner(p_client, p_lock, DAQ_RECV_BUF_SIZE), p_async_(p_client)
{
    p_hbTh_ = new HeartbeatThread(p_client != nullptr ? p_client->getCInt() : nullptr);
    // Decode targets that onDataPush fills again for each pushed packet of their class, so they
    // belong to the receiving thread once the loop runs.
    p_stdData_ = new StdDataset(static_cast<uint16_t>(255));
    p_sweepData_ = new SweepDataset(300);
    p_tdData_ = new TdDataset(300);
    // Twenty times the size of a 255-point dataset, plus 50 bytes; run lays its single packet over
    // this buffer, so it must live as long as the loop.
    recvBufSize_ = StdDataset::calcSize(255) * 20 + 50;
    p_recvBuf_ = new uint8_t[static_cast<size_t>(recvBufSize_)];
    connParams_ = MCT_Connection{26000, 1000, 1, 1, 3000, 1, 10000, 3};
}

AsyncScanner::~AsyncScanner()
{
    // The thread has to end before its object is deleted. The qualified name calls the base
    // version directly, without virtual dispatch.
    p_hbTh_->Thread::stop();
    delete p_hbTh_;
    delete[] p_recvBuf_;
    delete p_stdData_;
    delete p_sweepData_;
    delete p_tdData_;
}

bool AsyncScanner::init()
{
    p_analyzer_->start();
    MCT_Connection settings{};
    getConnParams(settings);
    return startHeartbeat(p_client_ != nullptr ? p_client_->getConnInstance() : 0, settings);
}

// The instance and settings are in place before the thread starts, so its first pass already has
// them.
bool AsyncScanner::startHeartbeat(uint8_t connInst, const MCT_Connection& settings)
{
    p_hbTh_->setConnInstance(connInst);
    p_hbTh_->setSettings(settings);
    p_hbTh_->start();
    return true;
}

// The instance is cleared before the wake, so a thread roused from its wait finds 0 there, and
// only then is it stopped.
void AsyncScanner::stopHeartbeat()
{
    p_hbTh_->setConnInstance(0);
    p_hbTh_->wake();
    p_hbTh_->Thread::stop();
}

// Gives the analyzer its run number first, then sets the push method and the active data instance,
// and starts the supervisor last, so that no data of the new run can arrive before its settings
// are made. Any exception on the way turns into false.
bool AsyncScanner::startScan(int scanMode)
{
    p_analyzer_->setRun(nextRun_.load());
    try {
        uint8_t runMode = RUN_NONE;
        switch (scanMode) {
        case e_smodeFree:
        case e_smodeTrigger:
            p_daq_->setMethod(PUSH_METHOD);
            p_daq_->setActiveDataInst(DAQ_TRACKING);
            runMode = RUN_TRACKING;
            break;
        case e_smodeSweep:
            p_daq_->setMethod(PUSH_METHOD);
            p_daq_->setActiveDataInst(DAQ_SWEEP);
            runMode = RUN_SWEEP;
            break;
        case e_smodeTd:
            p_daq_->setMethod(PUSH_METHOD);
            p_daq_->setActiveDataInst(DAQ_TD);
            runMode = RUN_TD;
            break;
        default:
            // An unlisted mode selects method 0, yet the supervisor is still started, with
            // RUN_NONE, and the result is true.
            p_daq_->setMethod(0);
            break;
        }
        p_supervisor_->start(runMode);
        // Reached only when no call above threw, so a failed start leaves the previous run mode
        // standing.
        setRunMode(runMode);
        return true;
    } catch (...) {
        return false;
    }
}

// The time-out argument is not used. If setting the method throws, the run mode is not cleared, so
// isScanning keeps answering true while the loop runs.
bool AsyncScanner::stopScan(int)
{
    try {
        p_daq_->setMethod(0);
        setRunMode(RUN_NONE);
        return true;
    } catch (...) {
        return false;
    }
}

bool AsyncScanner::isScanning()
{
    return getRunMode() != RUN_NONE && isRunning();
}

void AsyncScanner::shutdown()
{
    // The stop request's reply reaches the client through the receive loop, the link's only reader, so
    // the scan stops while that loop still reads; asked to stop first, it could end on a dataset still
    // on the link and leave the request waiting for its time-out.
    stopScan(0);
    requestStop();
    p_analyzer_->requestStop();
    p_analyzer_->stop();
    p_analyzer_->Thread::stop();
    stopHeartbeat();
}

// Sends the data object and then has the receiver save it as its defaults; the order matters,
// since the save command carries no data of its own. Without a client or a data object it returns
// 0 and sends nothing. Exceptions from either step pass through to the caller of the config
// method.
template <class Client>
static int sendConfig(Client* p_cc)
{
    if (p_cc == nullptr || p_cc->getDataObj() == nullptr) {
        return 0;
    }
    p_cc->setObjCopy();
    p_cc->saveAsDefaults();
    return 1;
}

// The base call comes first because sendConfig transmits whatever the data object holds at that
// moment.
void AsyncScanner::configStdTracking(const FreeRunOpts& opts, const StdCfgObj& cfg, AcqDocument* p_doc)
{
    Scanner::configStdTracking(opts, cfg, p_doc);
    sendConfig(p_ccStdTrk_);
}

// Free-running and triggered tracking share one configuration client, so the later call of the two
// decides what the receiver holds.
void AsyncScanner::configTriggeredStd(const TriggerOpts& opts, const StdCfgObj& cfg, AcqDocument* p_doc)
{
    Scanner::configTriggeredStd(opts, cfg, p_doc);
    sendConfig(p_ccStdTrk_);
}

void AsyncScanner::configSweep(const SweepCfgObj& cfg, AcqDocument* p_doc)
{
    Scanner::configSweep(cfg, p_doc);
    sendConfig(p_ccSweep_);
}

void AsyncScanner::configTd(const TdCfgObj& cfg, AcqDocument* p_doc)
{
    Scanner::configTd(cfg, p_doc);
    sendConfig(p_ccTd_);
}

void AsyncScanner::onHeartbeat(int, MCPacket&) {}

// Decodes one pushed dataset, chosen by the class code in header byte 3, and then acknowledges the
// packet. A bad length throws before the acknowledgement; run traces that exception and goes on
// with the next packet.
void AsyncScanner::onDataPush(int length, MCPacket& packet)
{
    const uint8_t code = packet.setLength(length);
    if (code != e_mcerrSuccess) {
        throw LocalNAKExc(code);
    }
    uint8_t header[6];
    packet.getHeader(header);
    switch (header[3]) {
    case e_qtxclsStdDAQ:
        if (p_stdData_->deserialize(packet.getPayload(), packet.getPayloadLength()) > 0) {
            p_analyzer_->addStdDataset(*p_stdData_);
            // Without the wake the datasets would wait in the analyzer's pool until the next scan.
            p_analyzer_->signalData();
        }
        break;
    case e_qtxclsSweepDAQ:
        if (p_sweepData_->deserialize(packet.getPayload(), packet.getPayloadLength()) > 0) {
            // Sweep and time domain data are stamped with this computer's time on arrival, before
            // the analyzer gets them.
            p_sweepData_->setTimestamp(getTimestampNow());
            p_analyzer_->addSweepDataset(*p_sweepData_);
        }
        break;
    case e_qtxclsTdDAQ:
        if (p_tdData_->deserialize(packet.getPayload(), packet.getPayloadLength()) > 0) {
            p_tdData_->setTimestamp(getTimestampNow());
            p_analyzer_->addTdDataset(*p_tdData_);
        }
        break;
    default:
        break;
    }
    if (QTXCInt* p_link = p_client_ != nullptr ? p_client_->getCInt() : nullptr) {
        // The acknowledgement is sent for each packet that gets this far, also when the dataset
        // did not decode or its class is unknown.
        p_link->sendACK(header, p_client_->getConnInstance(), 2000);
    }
}

// Clearing the running flag first makes the loop in run end after the current pass. The analyzer
// is then waited for without a time limit, so this must not be called on the analyzer's own
// thread. The link is closed last.
void AsyncScanner::handleFatalError()
{
    setRunning(false);
    getNotifier().postConnectionLost(61216);
    if (p_analyzer_ != nullptr) {
        p_analyzer_->stopAndWait(Waitable::INFINITE_WAIT, false);
        traceFormat("AsyncScanner::handleFatalError()\n");
    }
    if (p_client_ != nullptr && p_client_->getCInt() != nullptr) {
        p_client_->getCInt()->close();
    }
}

void AsyncScanner::run()
{
    MCPacket packet(p_recvBuf_, recvBufSize_);
    QTXCInt* p_link = p_client_ != nullptr ? p_client_->getCInt() : nullptr;
    while (isRunning() && p_link != nullptr) {
        try {
            const int n = p_link->receivePacket(packet, -1);
            if (n < 1) {
                // Nothing was received; going round again checks the running flag, which is how a
                // requested stop is noticed here.
                continue;
            }
            // Any packet, not just a heartbeat, shows that the host is alive, so the count of
            // unanswered heartbeats starts again.
            p_hbTh_->resetUnanswered();
            switch (packet.getBuffer()[2]) {
            case e_mcpktHeartbeat:
                onHeartbeat(n, packet);
                break;
            case e_mcpktDataPush:
                onDataPush(n, packet);
                break;
            case e_mcpktNAK:
            case e_mcpktACK:
            case e_mcpktReply:
                if (p_async_ != nullptr) {
                    p_async_->onResponse(n, packet);
                }
                break;
            default:
                break;
            }
        } catch (const TimeoutIOExc&) {
            traceFormat("%s--> I/O timeout.\n", getName());
            handleFatalError();
        } catch (const IOStreamClosedExc&) {
            setRunning(false);
            traceFormat("%s--> Client connection closed gracefully.\n", getName());
            handleFatalError();
        } catch (const LocalNAKExc& e) {
            // A refusal concerns one packet only, so it is traced and the loop goes on. These two
            // handlers must stay ahead of the broader ones below, which end the scanner.
            traceFormat("%s--> LocalNakExc: %d\n", getName(), e.getErrorCode());
        } catch (const NAKExc& e) {
            traceFormat("%s--> NakExc: %d\n", getName(), e.getErrorCode());
        } catch (const Exc& e) {
            traceFormat("%s--> Exc: %s\n", getName(), e.getMessage());
            handleFatalError();
        } catch (...) {
            traceFormat("%s--> Unhandled exc!\n", getName());
            handleFatalError();
        }
    }
}
