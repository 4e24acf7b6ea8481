/*
 * Builds a client connection layer by layer (socket, resource, link, client, debug class) and
 * writes what the debug class delivers to a file from a thread of its own. The calls go connect(),
 * startLog(), stopLog(); the last one also disconnects, so a further log needs a new connect().
 * run() reads the file and debug-class pointers without taking a lock, so they must stay unchanged
 * while it runs: startLog() sets the file before start(), and stopLog() frees both after stop().
 */
#include "qtx2gui/source/ui/DebugClientThread.h"

#include <cassert>
#include <cstring>

#include "common/net/InetAddress.h"
#include "common/net/Socket.h"
#include "common/sys/Trace.h"
#include "common/util/Exc.h"
#include "marncomm/client/MCConnectionObj.h"
#include "qtx/client/QTXClient.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCDebug.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"

namespace {
constexpr int DEBUG_FIFO_SIZE = 16512;
constexpr int CONNECT_WAIT_MS = 250;
constexpr int POLL_MS = 100;
}  // namespace

DebugClientThread::DebugClientThread() : Thread("Debug")
{
    identity_.idWord1 = 1;
    identity_.idWord2 = 2;
    // identity_ starts zeroed and the last byte is left out of the copy, so the name stays
    // terminated whatever its length.
    std::strncpy(identity_.name, "Debug", sizeof(identity_.name) - 1);
    identity_.versionMajor = 0;
    identity_.versionMinor = 1;
    identity_.build = 20080206;
    identity_.idPair1 = 0;
    identity_.idPair2 = 1;
    identity_.idByte7 = 2;
}

DebugClientThread::~DebugClientThread()
{
    // The thread has to end while the members still exist, because run() works on them.
    if (isRunning())
        stopLog();
    // Still open here when startLog() threw after opening the file, for example.
    if (p_fh_ != nullptr) {
        std::fclose(p_fh_);
        p_fh_ = nullptr;
    }
    disconnect();
}

void DebugClientThread::connect(const char* host, int port)
{
    disconnect();
    try {
        const InetAddress address = InetAddress::getByName(host);
        p_socket_ = std::make_unique<Socket>(address, port);
        p_rsc_ = std::make_unique<SocketCommRsc>(p_socket_.get(), DEBUG_FIFO_SIZE, "DebugSock", nullptr);
        Thread::sleepMs(CONNECT_WAIT_MS);
        // Held as a raw pointer and deleted by disconnect(), after the client that was given the
        // same pointer.
        p_link_ = new QTXCInt(p_rsc_.get());
        p_link_->open();
        p_client_ = std::make_unique<QTXClient>(p_link_);
        p_client_->setIdentity(identity_);
        MCT_Connection params{};
        params.attr1 = 16384;
        params.attr2 = 16384;
        p_client_->connect(params);
        p_ccDbg_ = std::make_unique<CCDebug>(p_client_.get(), &lock_);
        connected_ = p_client_->isConnected();
    } catch (...) {
        // Frees the layers built before the throw; those not reached are still null, which
        // disconnect() accepts.
        disconnect();
        throw;
    }
}

void DebugClientThread::disconnect()
{
    if (p_link_ != nullptr) {
        p_link_->close();
    }
    // Reverse order of connect(): each object was given a pointer to the one made before it, so
    // the user goes before what it uses. With null members these steps do nothing, so a second
    // call changes nothing.
    p_ccDbg_.reset();
    p_client_.reset();
    delete p_link_;
    p_link_ = nullptr;
    p_rsc_.reset();
    p_socket_.reset();
    connected_ = false;
}

void DebugClientThread::startLog(const RemoteDbgOpts& opts)
{
    if (isRunning())
        return;
    if (!connected_)
        throw Exc("Not connected to the QTX2!");
    if (p_fh_ != nullptr) {
        std::fclose(p_fh_);
        p_fh_ = nullptr;
    }
    // With logging switched off the call returns without an error and starts no thread; the
    // previous file is closed by then.
    if (!opts.isEnabled())
        return;
    const std::string name = opts.getLogFilename();
    if (name.empty())
        throw Exc("Invalid log file (empty filename)!");
    // Mode "w" empties an existing file of that name.
    p_fh_ = std::fopen(name.c_str(), "w");
    if (p_fh_ == nullptr) {
        const std::string text = "Invalid log file: " + name;
        throw Exc(text.c_str());
    }
    try {
        p_ccDbg_->setLevel(static_cast<uint8_t>(opts.getLevel()));
        CCHostConfig hostCfg(p_client_.get(), &lock_);
        hostCfg.setDbgFile(true);
    } catch (...) {
        // One message stands for whatever failed in the block. The thread is not started, and the
        // file stays open until the next startLog(), stopLog() or the destructor closes it.
        throw Exc("Remote debugging not supported on this receiver.");
    }
    start();
}

void DebugClientThread::stopLog()
{
    // Cleared first, so that run() skips its sleep and leaves the loop at its next test.
    setRunning(false);
    if (p_link_ != nullptr)
        p_link_->close();
    Thread::yield();
    stop();
    disconnect();
    if (p_fh_ != nullptr) {
        std::fclose(p_fh_);
        p_fh_ = nullptr;
    }
}

void DebugClientThread::run()
{
    assert(p_fh_ != nullptr && p_ccDbg_ != nullptr);
    traceFormat("%s--> Started.\n", "Debug");
    try {
        while (isRunning()) {
            DbgData data;
            p_ccDbg_->getData(data);
            if (data.p_data != nullptr && data.length > 0) {
                const size_t written = std::fwrite(data.p_data, 1, static_cast<size_t>(data.length), p_fh_);
                // Flushed after each block, so that the text is not left in the stream's buffer if
                // the program ends abruptly.
                std::fflush(p_fh_);
                // A short count, say 40 of 100, ends the loop through the handler below.
                if (written != static_cast<size_t>(data.length)) {
                    char text[96];
                    std::snprintf(text, sizeof(text), "File write error (wrote %d of %d chars)!",
                                  static_cast<int>(written), static_cast<int>(data.length));
                    throw Exc(text);
                }
            }
            // Tested again so that a stop during getData() does not wait out another pause.
            if (isRunning())
                sleep(POLL_MS);
        }
    } catch (const Exc& exc) {
        traceFormat("%s--> Excecption caught: %s\n", "Debug", exc.getMessage());
    } catch (...) {
        traceText("Debug--> Unknown exception caught!\n");
    }
    traceText("Debug--> Stopped gracefully.\n");
}
