/*
 * Holds the program's one connection to the receiver and the objects that live on it. A connect
 * call drops the old link, builds transport, link and client in open(), then logs in and creates
 * the class clients and the scanner in setupAfterConnect(); connected_ turns true only once the
 * scanner has started. The class clients share p_client_ and transLock_, so disconnect() removes
 * them before closeLink() frees the client. The manager also keeps state that needs no link: the
 * instance slot, options, message sinks, the property page and the bookkeeping of waits for a scan
 * to end.
 */
#include "qtx2gui/qtxcomm/QTXMngr.h"

#include "qtx2gui/source/regopts/ProgramIdentity.h"

#include <sys/stat.h>

#include <cassert>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/comm/SerialPort.h"
#include "common/net/InetAddress.h"
#include "common/net/Socket.h"
#include "common/sys/Thread.h"
#include "marncomm/source/MCTypes.h"
#include "qtx/client/QTXClient.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SerialPortCommRsc.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx/source/ComponentInfoObj.h"
#include "qtx/source/DateTimeUtil.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdCfgTones.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegKey.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/qtxcomm/CCComponentInfo.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/CCFeatures.h"
#include "qtx2gui/qtxcomm/CCPnPIOPtList.h"
#include "qtx2gui/qtxcomm/CCTrigger.h"
#include "qtx2gui/qtxcomm/NAKExc.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/qtxcomm/FolderFreeSpace.h"
#include "qtx2gui/source/regopts/AppOpts.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/Notifier.h"

namespace {

constexpr int MAX_IM_PRODUCTS = 6;
constexpr int MAX_RECORDS = 48;
constexpr uint64_t BYTES_PER_MB = 1048576;

}  // namespace

QTXMngr* QTXMngr::getInstance()
{
    // Made on the first call and destroyed at exit; C++ makes this initialization thread-safe.
    static QTXMngr mngr;
    return &mngr;
}

ReceiverLimits* getReceiverLimits()
{
    return QTXMngr::getInstance()->getReceiverLimits();
}

HostIdentityRec* getMngrHostIdentity()
{
    return QTXMngr::getInstance()->getHostIdentity();
}

MCT_Identity QTXMngr::loginIdentity()
{
    MCT_Identity id{};
    // The struct starts zeroed and the copy stops one byte short of the field, so a longer program
    // name is cut but still ends in a null.
    id.idWord1 = 1;
    id.idWord2 = 1;
    std::strncpy(id.name, program_identity::NAME, sizeof(id.name) - 1);
    id.versionMajor = program_identity::VERSION_MAJOR;
    id.versionMinor = program_identity::VERSION_MINOR;
    id.build = program_identity::BUILD;
    id.idPair1 = 0;
    id.idPair2 = 1;
    id.idByte7 = 2;
    return id;
}

QTXMngr::QTXMngr() : identity_(loginIdentity())
{
    // The notifier outlives the manager (static objects go in the reverse order of their making):
    // the tear-down at exit may still post.
    getNotifier();
    // Gives the checks below usable limits before any receiver has reported its own.
    limits_.setDefaults();
}

QTXMngr::~QTXMngr()
{
    // The page goes first, while pageFactory_ still exists to take it back. The last call finds
    // only null pointers after disconnect() and does nothing then.
    destroySysPropPages();
    disconnect();
    deleteClassClients();
}

void QTXMngr::showMessage(const std::string& text)
{
    if (messageSink_) {
        messageSink_(text);
    } else {
        std::fprintf(stderr, "QTX2 GUI: %s\n", text.c_str());
    }
}

void QTXMngr::tellWait(const std::string& text, bool waiting)
{
    // Unlike showMessage() there is no fallback: without a sink the text is dropped.
    if (waitSink_) {
        waitSink_(text, waiting);
    }
}

void QTXMngr::setMessageSink(MessageSink sink)
{
    messageSink_ = std::move(sink);
}

void QTXMngr::setSysPageFactory(SysPageFactory factory)
{
    pageFactory_ = std::move(factory);
}

// --- instance slot ---

bool QTXMngr::initInstance()
{
    // Stays -1 when acquire() throws. The option objects below are made all the same, so a false
    // result means only that no slot is held.
    int slot = -1;
    try {
        slot = slot_.acquire();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "QTXMngr: %s\n", e.what());
    }
    if (slot >= 0) {
        setInstanceNum(slot);
        // The second argument is this slot's own bit: slot 2 gives 1 << 2 = 4.
        const int others = slot_.heldByOthers();
        // Alone, the mask is this slot's bit; otherwise the bits of the instances that run.
        instanceOpts_.updateAppInstancesCode(others != 0 ? others : 0, 1 << slot);
    }
    if (!p_saveFileOpts_) {
        p_saveFileOpts_ = std::make_unique<SaveFileOpts>();
    }
    if (!p_appOpts_) {
        p_appOpts_ = std::make_unique<AppOpts>();
    }
    return slot >= 0;
}

void QTXMngr::releaseInstance()
{
    // Read before the release, because the bit to clear is computed from it. Without a slot the
    // method must leave early: shifting by a negative number is undefined.
    const int slot = slot_.slot();
    if (slot < 0) {
        return;
    }
    instanceOpts_.updateAppInstancesCode(~(1 << slot), 0);
    slot_.release();
}

int QTXMngr::getInstanceNum() const
{
    return ::getInstanceNum();
}

// --- the link ---

void QTXMngr::linkCallback()
{
    // Both comm resources get this as their callback. It only posts a command, and the event
    // itself is dealt with by whoever handles ID_COMM_EVENT.
    getNotifier().postMessage(WM_COMMAND, ID_COMM_EVENT, 0);
}

void QTXMngr::connectSerial(const char* portName)
{
    serial_ = true;
    // A full disconnect is needed, not just closeLink(): setupAfterConnect() asserts that the
    // scanner and class clients of the previous connection are gone.
    disconnect();
    open(portName, 0, FIFO_SIZE, true);
    setupAfterConnect();
}

void QTXMngr::connectSocket(const char* host, int port)
{
    serial_ = false;
    disconnect();
    open(host, port, FIFO_SIZE, false);
    setupAfterConnect();
}

void QTXMngr::open(const char* name, int port, int fifoSize, bool serial)
{
    serial_ = serial;
    if (p_client_ != nullptr) {
        closeLink();
    }
    try {
        if (serial) {
            p_serial_ = makeSerialPort(name, fifoSize, fifoSize);
            const int rc = p_serial_->open(115200, 8, 1, 0, 0);
            // A port that does not open is reported to the user and not thrown. p_client_ stays
            // null, so setupAfterConnect() returns at once and the caller learns the result from
            // isConnected().
            if (rc != SerialPort::OPEN_SUCCESS) {
                delete p_serial_;
                p_serial_ = nullptr;
                char text[512];
                if (rc == SerialPort::OPEN_ALREADY_OPEN) {
                    std::snprintf(text, sizeof(text), "Serial port %s is already in use.\n", name);
                } else if (rc == SerialPort::OPEN_FAILED) {
                    std::snprintf(text, sizeof(text), "Serial port %s is not a valid RS232 port.\n", name);
                } else {
                    std::snprintf(text, sizeof(text), "Error: Serial port %s. Error number %d.\n", name, rc);
                }
                showMessage(text);
                return;
            }
            p_serialRsc_ = new SerialPortCommRsc(p_serial_, name, fifoSize, linkCallback);
            p_link_ = new QTXCInt(p_serialRsc_);
        } else {
            const InetAddress address = InetAddress::getByName(name);
            p_socket_ = new Socket(address, port);
            p_socketRsc_ = new SocketCommRsc(p_socket_, fifoSize, "ClientSock", linkCallback);
            p_link_ = new QTXCInt(p_socketRsc_);
            pauseBeforeConnect();
        }
        p_link_->open();
        p_client_ = new QTXClient(p_link_);
        p_client_->setIdentity(identity_);
    } catch (...) {
        // Whatever was built before the exception is freed here; closeLink() copes with a
        // half-built chain because the members not reached yet are null.
        closeLink();
        throw;
    }
}

void QTXMngr::closeLink()
{
    connected_ = false;
    if (p_link_ != nullptr) {
        p_link_->close();
    }
    // Deleted from the top down, the reverse of the order in open(): the client was built on the
    // link, the link on the comm resource, and that on the port or socket. Each pointer is nulled
    // so that a second call is harmless.
    delete p_client_;
    p_client_ = nullptr;
    delete p_link_;
    p_link_ = nullptr;
    delete p_socketRsc_;
    p_socketRsc_ = nullptr;
    delete p_socket_;
    p_socket_ = nullptr;
    delete p_serialRsc_;
    p_serialRsc_ = nullptr;
    delete p_serial_;
    p_serial_ = nullptr;
}

void QTXMngr::deleteClassClients()
{
    delete p_ccAttn_;
    p_ccAttn_ = nullptr;
    delete p_ccArcDAQ_;
    p_ccArcDAQ_ = nullptr;
    delete p_ccProbeInfo_;
    p_ccProbeInfo_ = nullptr;
    delete p_ccPtList_;
    p_ccPtList_ = nullptr;
    delete p_ccFeatures_;
    p_ccFeatures_ = nullptr;
}

void QTXMngr::disconnect()
{
    // The link is closed first, while its objects stay allocated, because the scanner still refers
    // to the client until its thread has been stopped below. Exceptions are swallowed so that the
    // rest of the tear-down runs.
    if (p_client_ != nullptr && p_link_ != nullptr) {
        try {
            p_link_->close();
        } catch (...) {
        }
    }
    if (p_scanner_ != nullptr) {
        try {
            p_scanner_->shutdown();
        } catch (...) {
        }
        p_scanner_->Thread::stop();
    }
    detachArchive();
    // The class clients and the scanner were built on p_client_, so they go before closeLink()
    // deletes it.
    deleteClassClients();
    delete p_scanner_;
    p_scanner_ = nullptr;
    limits_.setDefaults();
    closeLink();
}

bool QTXMngr::isConnected()
{
    // Needs both flags: connected_ says that the setup ran to its end, the client says that the
    // session still holds.
    return connected_ && p_client_ != nullptr && p_client_->isConnected();
}

bool QTXMngr::isScanning()
{
    return p_scanner_ != nullptr && p_scanner_->isScanning();
}

void QTXMngr::setupAfterConnect()
{
    // Cleared before the early return, so a failed open does not leave the previous receiver's
    // identity behind.
    hostIdentity_.reset();
    if (connected_ || p_client_ == nullptr) {
        return;
    }
    isTL_.store(false);
    assert(p_scanner_ == nullptr && p_ccAttn_ == nullptr && p_ccFeatures_ == nullptr);
    try {
        // Created before the login because it supplies the connection parameters. Its thread
        // starts only at the end of the setup.
        p_scanner_ = new PollScanner(p_client_, &transLock_);
        MCT_Connection params{};
        p_scanner_->getConnParams(params);
        const uint8_t login = p_client_->connect(params);
        if (login != e_mcerrSuccess) {
            throw NAKExc(login);
        }
        MCT_Identity host{};
        const uint8_t ident = p_client_->getHostIdentity(host);
        if (ident != e_mcerrSuccess) {
            throw NAKExc(ident);
        }
        hostIdentity_.identity = host;
        p_ccAttn_ = new CCAttnConfig(p_client_, &transLock_);
        p_ccArcDAQ_ = new CCArcDAQ(p_client_, &transLock_);
        attachArchive(p_ccArcDAQ_);
        // Setting the receiver's clock is optional: a refusal does not end the connection.
        try {
            CCHostConfig hostCfg(p_client_, &transLock_);
            const MCT_DateAndTime now = getDateAndTimeNow();
            hostCfg.setDateTime(&now);
        } catch (...) {
        }
        bool toolLink = false;
        // The read is a probe: its data are dropped, and only whether it throws decides toolLink,
        // which is then saved with the options.
        try {
            CCWaferTrigger wafer(p_client_, &transLock_);
            wafer.getObjCopy();
            toolLink = true;
        } catch (...) {
        }
        isTL_.store(toolLink);
        if (!p_appOpts_) {
            p_appOpts_ = std::make_unique<AppOpts>();
        }
        p_appOpts_->setIsTL(toolLink);
        p_appOpts_->saveIsTL();
        p_ccProbeInfo_ = new CCComponentInfo(p_client_, 1, &transLock_);
        try {
            p_ccProbeInfo_->refresh();
        } catch (...) {
        }
        p_scanner_->readAvgExCfg();
        p_ccPtList_ = new CCPnPIOPtList(p_client_, &transLock_);
        try {
            CCComponentInfo hostInterface(p_client_, 3, &transLock_);
            hostInterface.refresh();
        } catch (...) {
        }
        // Without a readable feature list the connection goes on with the default limits.
        try {
            assert(p_ccFeatures_ == nullptr);
            p_ccFeatures_ = new CCFeatures(p_client_, &transLock_);
            p_ccFeatures_->refresh();
            limits_.fromFeatures(*p_ccFeatures_, serial_);
        } catch (...) {
            limits_.setDefaults();
        }
        if (!p_scanner_->init()) {
            throw Exc("The scanner could not be started.");
        }
        p_scanner_->start();
        connected_ = true;
    } catch (...) {
        // An exception that reaches this point undoes the whole connection, then goes on to the
        // caller.
        deleteClassClients();
        disconnect();
        throw;
    }
}

// --- services while connected ---

bool QTXMngr::sendHeartbeat()
{
    if (p_client_ == nullptr || isScanning()) {
        return true;  // no heartbeat is due
    }
    // False means that the link is unusable or that nothing was sent; the cases where no heartbeat
    // is due have already returned true.
    QTXCInt* p_link = p_client_->getCInt();
    if (p_link == nullptr || p_link->getCommRsc() == nullptr || !p_link->getCommRsc()->isListening()) {
        return false;
    }
    return p_link->sendHeartbeat(p_client_->getConnInstance(), QTXClient::SEND_TIMEOUT_MS) > 0;
}

int QTXMngr::checkDisplayDataRate(StdCfgObj& cfg)
{
    const int rate = cfg.getDataUpdateRate();
    // The value is a period in milliseconds, so a smaller one means faster updates. With a minimum
    // of 200, 200 passes and 199 is refused.
    if (rate >= limits_.minDisplayDataRate) {
        return 0;
    }
    char text[200];
    std::snprintf(text, sizeof(text),
                  "Display Data Rate (%d ms) is lower the the minimun display data rate(%d ms).\n", rate,
                  limits_.minDisplayDataRate);
    showMessage(text);
    return -1;
}

int QTXMngr::checkFrequencies(StdCfgObj& cfg)
{
    StdCfgAttr attr{};
    cfg.getAttr(attr);
    int tones = 0;
    int products = 0;
    int records = 0;
    const int fault = validateFundamentals(attr, static_cast<uint32_t>(limits_.minFreq),
                                           static_cast<uint32_t>(limits_.maxFreq), limits_.maxFreqComponents,
                                           MAX_IM_PRODUCTS, MAX_RECORDS, tones, products, records);
    // Only the fault code counts: the three totals are dropped, and every kind of fault shows the
    // same text.
    if (fault == 0) {
        return 0;
    }
    showMessage(FREQ_OUT_OF_RANGE_TEXT);
    return -1;
}

bool QTXMngr::checkCaptureFolder(const std::string& folder, uint64_t& requiredMB, bool warn,
                                 std::string* p_told)
{
    // With warn off nothing is told; with p_told set the caller gets the text instead of a message
    // being shown.
    const auto tell = [&](const std::string& text) {
        if (!warn) {
            return;
        }
        if (p_told != nullptr) {
            *p_told = text;
        } else {
            showMessage(text);
        }
    };
    if (!SaveFileOpts::isUsableRootDir(folder)) {
        tell("The data were not saved: " + SaveFileOpts::rootDirRefusal(folder));
        return false;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        char text[1200];
        std::snprintf(text, sizeof(text),
                      "WARNING: the set capture folder(%s)does not exist.\nPlease select another folder.",
                      folder.c_str());
        tell(text);
        return false;
    }
    uint64_t bytes = 0;
    // Unknown free space counts as none, so the check below refuses the folder.
    if (!folderFreeBytes(folder, bytes)) {
        bytes = 0;
    }
    const uint64_t freeMB = bytes / BYTES_PER_MB;
    if (requiredMB + MIN_FREE_MB < freeMB) {
        return true;
    }
    char text[1400];
    // Built before requiredMB is overwritten, so the text shows the size that was asked for.
    std::snprintf(text, sizeof(text),
                  "WARNING: Low disk space: Not enough disk space to save capture file (%" PRIu64
                  " MB).\nCurrent disk space (%" PRIu64 " MB).\nA minimum of 100 MB required.\nCurrent Drive "
                  "path:(%s).",
                  requiredMB, freeMB, folder.c_str());
    tell(text);
    // On low space requiredMB returns a size that would leave 200 MB free: 1000 MB free gives 800,
    // and 150 MB free gives 0. The earlier refusals leave it unchanged.
    requiredMB = freeMB > 200 ? freeMB - 200 : 0;
    return false;
}

void QTXMngr::createSysPropPages()
{
    assert(p_propPages_[e_syspageArcDetect] == nullptr);
    // Without a factory the page stays null, which getSysPropPage() then returns.
    if (p_propPages_[e_syspageArcDetect] == nullptr && pageFactory_.create) {
        p_propPages_[e_syspageArcDetect] = pageFactory_.create(e_syspageArcDetect);
    }
}

void* QTXMngr::getSysPropPage(int index) const
{
    return index == e_syspageArcDetect ? p_propPages_[e_syspageArcDetect] : nullptr;
}

void QTXMngr::destroySysPropPages()
{
    if (p_propPages_[e_syspageArcDetect] != nullptr && pageFactory_.destroy) {
        // The factory made the page behind this untyped pointer, so the factory has to destroy it.
        pageFactory_.destroy(e_syspageArcDetect, p_propPages_[e_syspageArcDetect]);
    }
    p_propPages_[e_syspageArcDetect] = nullptr;
}

int QTXMngr::setFpgaMode(uint8_t type)
{
    CCHostConfig hostCfg(p_client_, &transLock_);
    return hostCfg.setFpgaMode(type);
}

void QTXMngr::restoreHostFactory()
{
    CCHostConfig hostCfg(p_client_, &transLock_);
    hostCfg.restoreFactory();
}

void QTXMngr::getAttnCfg(AttnCfgObj& out)
{
    if (p_ccAttn_ == nullptr) {
        return;
    }
    // Refreshes the configuration before it is copied out. With no connection, out keeps what the
    // caller put in.
    p_ccAttn_->getObjCopy();
    out = p_ccAttn_->getCfg();
}

void QTXMngr::setAttnCfg(const AttnCfgObj& cfg)
{
    if (p_ccAttn_ == nullptr) {
        return;
    }
    p_ccAttn_->getCfg() = cfg;
    // Sent before it is saved: if this throws, the defaults keep their old values.
    p_ccAttn_->setObjCopy();
    p_ccAttn_->saveAsDefaults();
}

ComponentInfoObj* QTXMngr::getProbeInfo()
{
    // Points into p_ccProbeInfo_, so it must not be used after a disconnect.
    return p_ccProbeInfo_ != nullptr ? &p_ccProbeInfo_->getInfo() : nullptr;
}

void QTXMngr::stopScan()
{
    // While closing, or while a settling road is open, the stop is requested without waiting. The
    // result is dropped, so the scan may still be running on return.
    awaitScanEnd(closing_ || settlingRoads_ > 0 ? 0 : STOP_WAIT_MS);
}

QTXMngr::WaitRoad::WaitRoad(bool settles) : settles_(settles)
{
    QTXMngr* p_mngr = getInstance();
    // Roads may nest, hence counters and not flags; the destructor takes back exactly what was
    // added here.
    ++p_mngr->waitRoads_;
    if (settles_)
        ++p_mngr->settlingRoads_;
}

QTXMngr::WaitRoad::~WaitRoad()
{
    QTXMngr* p_mngr = getInstance();
    if (settles_)
        --p_mngr->settlingRoads_;
    // The last road to end forgets the run that ran out of time, so a later road waits for it
    // afresh.
    if (--p_mngr->waitRoads_ == 0)
        p_mngr->ranOutRun_ = 0;
}

bool QTXMngr::awaitScanEnd(int timeoutMs)
{
    if (p_scanner_ == nullptr)
        return true;
    // Zero means that no run is stopping. If run 7 outlasts its wait on a road, ranOutRun_ becomes
    // 7, and further calls on that road see 7 again and ask with a timeout of 0.
    const unsigned stopping = p_scanner_->stoppingRun();
    // Waited for once on this road: asked again, without a wait and without a word.
    if (waitRoads_ > 0 && stopping != 0 && stopping == ranOutRun_)
        return p_scanner_->stopScan(0);
    const bool ended = p_scanner_->stopScan(timeoutMs);
    // Only a real wait that failed is remembered; a call with timeout 0 must not use up the road's
    // one wait.
    if (!ended && timeoutMs > 0 && waitRoads_ > 0)
        ranOutRun_ = p_scanner_->stoppingRun();
    return ended;
}

// --- accessors ---

void QTXMngr::loadAppOpts()
{
    try {
        if (!p_appOpts_) {
            p_appOpts_ = std::make_unique<AppOpts>();
        }
        p_appOpts_->loadIsTL();
        // Reached only when the load succeeded; otherwise isTL_ keeps its value.
        isTL_.store(p_appOpts_->isTL());
    } catch (...) {
    }
}

void QTXMngr::refreshAutoSave()
{
    SaveFileOpts opts;
    autoSave_.store(opts.loadIsAsEn());
}

void QTXMngr::setPendingCommand(uint32_t command)
{
    pendingCommand_ = command;
    // Clears the target of an earlier command, so that it is not paired with this one.
    p_pendingTarget_ = nullptr;
}

void QTXMngr::setPendingCommandFor(uint32_t command, void* target)
{
    pendingCommand_ = command;
    p_pendingTarget_ = target;
}

void QTXMngr::getTriggerText(std::string& out)
{
    std::lock_guard<CriticalSection> guard(textLock_);
    // Copied under the lock, so the caller's string is unaffected by a later setTriggerText().
    out = triggerText_;
}

void QTXMngr::setTriggerText(const std::string& text)
{
    std::lock_guard<CriticalSection> guard(textLock_);
    triggerText_ = text;
}
