// The process-wide connection manager: the instance slot of the running program, the link to the
// host (stream, comm resource, packet link, client), everything built on it after the log-in (the
// class clients that live as long as the connection, the scanner, the receiver limits), the
// tear-down, and the answers to the user interface's questions about the connection.
//
// It carries no window: its message boxes go through a sink the shell connects to its message
// boxes, its system property page comes from a factory the shell registers, and its posts go
// through the Notifier. All operations run on the user-interface thread except the link callback
// (listener thread; it only posts), refreshAutoSave (scanner thread) and the dataset status word
// (analyzer thread; atomic).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/sys/CriticalSection.h"
#include "marncomm/client/MCIdentityObj.h"
#include "qtx2gui/platform/instance/InstanceSlot.h"
#include "qtx2gui/qtxcomm/ADCStatus.h"
#include "qtx2gui/qtxcomm/HostIdentityRec.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/source/docfmt/ArchiveClient.h"
#include "qtx2gui/source/regopts/AppInstanceOpts.h"

class AppOpts;
class AttnCfgObj;
class CCArcDAQ;
class CCAttnConfig;
class CCComponentInfo;
class CCFeatures;
class CCPnPIOPtList;
class ComponentInfoObj;
class QTXCInt;
class QTXClient;
class SaveFileOpts;
class Scanner;
class SerialPort;
class SerialPortCommRsc;
class Socket;
class SocketCommRsc;
class StdCfgObj;

class QTXMngr {
public:
    // The identity the program announces when it logs in to the host.
    static MCT_Identity loginIdentity();

    static constexpr int FIFO_SIZE = 26124;
    static constexpr int CONNECT_DELAY_MS = 1000;
    static constexpr unsigned ID_COMM_EVENT = 32846;
    static constexpr int e_syspageArcDetect = 0;
    static constexpr int NUM_SYS_PAGES = 1;
    static constexpr uint64_t MIN_FREE_MB = 100;
    static constexpr unsigned IDS_FREQ_OUT_OF_RANGE = 61270;
    static constexpr const char* FREQ_OUT_OF_RANGE_TEXT =
        "At least one frequency is out-of-range for the selected resolution. The invalid frequencies have been "
        "highlighted in the list on the right-hand side. Delete these frequencies or select a different "
        "resolution to continue.";

    // Shows a warning message box (warning icon, the program's name as caption).
    using MessageSink = std::function<void(const std::string& text)>;
    // The system property pages: create(index) makes the page (an object of the shell), destroy
    // deletes it.
    struct SysPageFactory {
        std::function<void*(int index)> create;
        std::function<void(int index, void* page)> destroy;
    };

    static QTXMngr* getInstance();
    ~QTXMngr();
    QTXMngr(const QTXMngr&) = delete;
    QTXMngr& operator=(const QTXMngr&) = delete;

    // --- instance slot ---
    // Takes the lowest free instance slot (a lock file held for the life of the process), sets the
    // process instance number and marks the slot in the AppInstanceOpts mask. False when all 8 are
    // held; the option records are made in either case.
    bool initInstance();
    // Clears this instance's bit of the mask and gives the slot back.
    void releaseInstance();
    int getInstanceNum() const;

    // --- the link ---
    void connectSerial(const char* portName);
    void connectSocket(const char* host, int port);
    void open(const char* name, int port, int fifoSize, bool serial);
    void disconnect();
    bool isConnected();
    bool isScanning();
    void setupAfterConnect();

    // --- services while connected ---
    bool sendHeartbeat();
    int checkDisplayDataRate(StdCfgObj& cfg);
    int checkFrequencies(StdCfgObj& cfg);
    // warn false: the check says nothing (a save that already warned about the same failure). With p_told,
    // the warning is left there for the caller to say instead of shown.
    bool checkCaptureFolder(const std::string& folder, uint64_t& requiredMB, bool warn = true,
                            std::string* p_told = nullptr);
    void createSysPropPages();
    void* getSysPropPage(int index) const;
    void destroySysPropPages();
    int setFpgaMode(uint8_t type);
    void restoreHostFactory();
    void getAttnCfg(AttnCfgObj& out);
    void setAttnCfg(const AttnCfgObj& cfg);
    ComponentInfoObj* getProbeInfo();
    HostIdentityRec* getHostIdentity() { return &hostIdentity_; }
    bool isTL() const { return isTL_.load(); }
    int getDatasetStatus() const { return datasetStatus_.load(); }
    void setDatasetStatus(int status) { datasetStatus_.store(status); }
    // Asks the scanner to end its scan and waits up to STOP_WAIT_MS for it; while the program closes, and on a
    // road that settles its stops' saves, it does not wait: the stop's save waits once, before it writes.
    static constexpr int STOP_WAIT_MS = 2000;
    void stopScan();
    // One road of the user (a command, a window's close, the program's close, a connection step) waits for a
    // stopped scan once: when a wait of the road has run out, the road's later waits for the same scan return
    // at once, and the message pane goes on saying what the program waits for. A road lasts as long as its
    // outermost WaitRoad on the user-interface thread (nested ones join it); a wait outside any road is a road
    // of its own. A road that settles its stops' saves at once (`settles`: a close, Recall Setup, File
    // Options, a sheet's apply, a start or a mode switch that stops a capture, a connection's close) leaves
    // the wait to the saves, which wait longer than a stop, while it lasts.
    class WaitRoad {
    public:
        explicit WaitRoad(bool settles = false);
        ~WaitRoad();
        WaitRoad(const WaitRoad&) = delete;
        WaitRoad& operator=(const WaitRoad&) = delete;

    private:
        bool settles_;
    };
    // Asks the scanner to end its scan and waits up to timeoutMs for it to leave the scan, unless the road
    // under way has waited for that scan already; true when no scan is under way any more. A wait of 0 only
    // asks, and is no wait of the road. User-interface thread.
    bool awaitScanEnd(int timeoutMs);
    // The program closes (its main window's close, File > Exit): from its question until it ends or is
    // cancelled. A wait for a stopped scan that runs out meanwhile says that the program closes without the
    // receiver's answer. Set on the user-interface thread.
    void setClosing(bool closing) { closing_.store(closing); }
    bool isClosing() const { return closing_.load(); }

    // --- accessors ---
    SaveFileOpts* getSaveFileOpts() { return p_saveFileOpts_.get(); }
    void loadAppOpts();
    void refreshAutoSave();
    bool isAutoSave() const { return autoSave_.load(); }
    ArchiveClient* getArchiveClient();
    ADCStatus* getADCStatus() { return &adcStatus_; }
    ReceiverLimits* getReceiverLimits() { return &limits_; }
    Scanner* getScanner() { return p_scanner_; }
    CCPnPIOPtList* getIOPtListClient() { return p_ccPtList_; }
    QTXClient* getClient() { return p_client_; }
    bool isSerial() const { return serial_; }
    bool isReadOnlyMode() const { return readOnly_.load(); }
    void setReadOnlyMode(bool readOnly) { readOnly_.store(readOnly); }
    // The pending command of the reconnection logic; the target is an opaque window handle (null:
    // the main frame).
    bool hasPendingCommand() const { return pendingCommand_ != 0; }
    uint32_t getPendingCommand() const { return pendingCommand_; }
    void* getPendingTarget() const { return p_pendingTarget_; }
    void setPendingCommand(uint32_t command);
    void setPendingCommandFor(uint32_t command, void* target);
    void getTriggerText(std::string& out);
    void setTriggerText(const std::string& text);
    // What a running capture has to say, from any thread: postNotice(kind, text) keeps the text and
    // announces it with UWM_SHOW_WARNING_MSG, wParam WARNING_TEXT_WAITING (lParam 0); the main frame shows it
    // where it does not block the user: one non-modal window per kind, whose text a later notice of the same
    // kind replaces (put a running count in the text). A notice of a kind that still waits to be shown
    // replaces its text instead of queuing another. Kind NOTICE_OTHER: a run-time warning of no kind of its
    // own (a failed save with its path and errno's text); while no capture runs it is a message box.
    static constexpr unsigned WARNING_TEXT_WAITING = 1;
    static constexpr int NOTICE_OTHER = 0;
    static constexpr int WARNING_ARC_RECORDS_LOST = 1;  // the scanner's count of transient records lost
    // Datasets a trigger event's hand-over could not keep.
    static constexpr int WARNING_EVENT_DATASETS_LOST = 2;
    static constexpr int NOTICE_CAPTURES_REPLACED = 3;  // sweeps or records replaced before a save wrote them
    static constexpr int NOTICE_DATASETS_DROPPED = 4;  // tracking datasets dropped before a save wrote them
    static constexpr int NOTICE_AUTO_SAVE_FAILED = 5;  // an auto-save that could not write its file
    static constexpr int NOTICE_TRANSIENT_FOLDER = 6;  // the transient folder refused a record
    static constexpr int NOTICE_COMM_ERROR = 7;  // the receiver refused a scan's request
    // Tracking datasets that left a capture unsaved and unasked, as auto-save is off.
    static constexpr int NOTICE_DATA_CLEARED = 8;
    // Tracking datasets of a stopped capture that the receiver handed over after its stop's save had run.
    static constexpr int NOTICE_LATE_DATASETS = 9;
    // A notice's owner is the capture document whose notice it is (its id), 0 for the program's: each
    // owner's notices of a kind have a window of their own, and only the owner's withdrawal touches them.
    void postNotice(int kind, const std::string& text, unsigned owner = 0);
    // What the owner's last notice of this kind said holds no more (saves work again, a new run starts): its
    // window goes, and a notice of the kind still waiting is dropped; the message pane keeps what was said.
    // Any thread; the main frame takes it in order with the notices.
    void withdrawNotice(int kind, unsigned owner = 0);
    // What the owner's notices of the kind said belongs to what is over (a new run starts): as
    // withdrawNotice, unless a notice of the kind still waits to be shown. That one is news of a loss the
    // user has not had yet: it is shown, and its window stays.
    void withdrawShownNotice(int kind, unsigned owner = 0);
    void postWarningText(const std::string& text) { postNotice(NOTICE_OTHER, text); }
    void postWarningText(int kind, const std::string& text) { postNotice(kind, text); }
    // The oldest notice that waits to be shown, with its kind (and owner, with p_owner); with p_withdrawn
    // set, a withdrawal of the kind (out empty) is taken too, in its order with the notices, and said by
    // *p_withdrawn. GUI thread.
    bool takeNotice(int& kind, std::string& out, bool* p_withdrawn = nullptr, unsigned* p_owner = nullptr);
    // What became of the transient records of the last download, as the transient window says it after
    // "Transient detected!" ("" when nothing is to be said: saving them is off). Any thread.
    void setTransientOutcome(const std::string& text);
    std::string getTransientOutcome();
    // A status text made at run time, for the status bar's message pane (never a box): kept here, announced by
    // UWM_SET_STATUS_TEXT with wParam STATUS_TEXT_WAITING (lParam 0); the main frame takes it with
    // takeStatusText. A newer text replaces one not yet taken. Any thread.
    static constexpr unsigned STATUS_TEXT_WAITING = 1;
    void postStatusText(const std::string& text);
    bool takeStatusText(std::string& out);
    // The datasets the receiver dropped before they were read in the last capture, as its scanner counts them:
    // growing while the capture runs and kept after it ends, until the next capture starts. atLeast: the
    // receiver also said that it dropped datasets the count may not hold. Any thread.
    void setReceiverDrops(uint64_t count, bool atLeast);
    uint64_t getReceiverDrops(bool* p_atLeast = nullptr) const;
    // The status bar's text of that count: "DROPPED 1945", "DROPPED 1945+" when there may be more, "DROPPED"
    // when the receiver said so without a count; empty when nothing was dropped.
    std::string getReceiverDropsText() const;

    // What the user-interface thread waits for while a wait for the receiver lasts more than a moment, shown
    // where the user sees it at once (the window is busy meanwhile): waiting true with the text of the wait;
    // then waiting false, with what is true once the wait is over (empty: what was shown before the wait).
    using WaitSink = std::function<void(const std::string& text, bool waiting)>;
    // User-interface thread; nothing without a sink.
    void tellWait(const std::string& text, bool waiting);

    // --- what the shell gives the manager ---
    void setMessageSink(MessageSink sink);
    void setWaitSink(WaitSink sink) { waitSink_ = std::move(sink); }
    void setSysPageFactory(SysPageFactory factory);

private:
    // Tests read the state through a peer of their own.
    friend struct CommPeer;

    QTXMngr();
    void showMessage(const std::string& text);
    void closeLink();
    // The pause between the making of a TCP link and its opening: CONNECT_DELAY_MS. Defined in a file of its own
    // (QTXMngrConnectPause.cpp): a program that links a definition of its own pauses as that one does.
    void pauseBeforeConnect();
    // The serial port of a link (name, receive and transmit queue sizes): a plain SerialPort. Defined in a file of
    // its own (QTXMngrSerialPort.cpp), as the pause is: a program that links a definition of its own has its
    // lines opened through the port that one makes.
    static SerialPort* makeSerialPort(const char* name, int receiveSize, int transmitSize);
    void deleteClassClients();
    // The archive client's source (QTXMngrArchive.cpp).
    void attachArchive(CCArcDAQ* p_daq);
    void detachArchive();
    static void linkCallback();

    InstanceSlot slot_;
    QTXClient* p_client_ = nullptr;
    Socket* p_socket_ = nullptr;
    SocketCommRsc* p_socketRsc_ = nullptr;
    SerialPort* p_serial_ = nullptr;
    SerialPortCommRsc* p_serialRsc_ = nullptr;
    QTXCInt* p_link_ = nullptr;
    MCT_Identity identity_{};
    CCAttnConfig* p_ccAttn_ = nullptr;
    CCComponentInfo* p_ccProbeInfo_ = nullptr;
    CCArcDAQ* p_ccArcDAQ_ = nullptr;
    CCPnPIOPtList* p_ccPtList_ = nullptr;
    CCFeatures* p_ccFeatures_ = nullptr;
    ArchiveClient archive_;
    std::unique_ptr<ArcRecordSource> p_arcSource_;  // the arc DAQ client as the archive's source
    Scanner* p_scanner_ = nullptr;
    uint32_t pendingCommand_ = 0;
    void* p_pendingTarget_ = nullptr;
    ADCStatus adcStatus_;
    std::atomic<int> datasetStatus_{0};
    void* p_propPages_[NUM_SYS_PAGES] = {};
    ReceiverLimits limits_;
    HostIdentityRec hostIdentity_;
    bool connected_ = false;
    std::atomic<bool> closing_{false};
    int waitRoads_ = 0;  // WaitRoads open
    int settlingRoads_ = 0;  // of them, those that settle their stops' saves
    unsigned ranOutRun_ = 0;  // the stopped scan a wait of the road under way ran out on (0: none)
    std::atomic<bool> isTL_{false};
    std::atomic<bool> readOnly_{false};
    CriticalSection transLock_;
    CriticalSection textLock_;
    std::string triggerText_;
    struct WaitingNotice {
        int kind = NOTICE_OTHER;
        std::string text;
        bool withdrawn = false;  // a withdrawal of the kind, not a notice
        unsigned owner = 0;
    };
    std::deque<WaitingNotice> warningTexts_;
    std::string transientOutcome_;
    std::optional<std::string> statusText_;
    static constexpr uint64_t DROPS_AT_LEAST = 1ull << 63;  // with the count in the bits below
    std::atomic<uint64_t> receiverDrops_{0};
    std::unique_ptr<AppOpts> p_appOpts_;
    std::unique_ptr<SaveFileOpts> p_saveFileOpts_;
    AppInstanceOpts instanceOpts_;
    std::atomic<bool> autoSave_{false};
    bool serial_ = false;
    MessageSink messageSink_;
    WaitSink waitSink_;
    SysPageFactory pageFactory_;
};

// The connection manager's receiver limits (given to the configuration pages).
ReceiverLimits* getReceiverLimits();
HostIdentityRec* getMngrHostIdentity();
