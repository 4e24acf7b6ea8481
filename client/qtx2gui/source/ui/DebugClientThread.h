#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "common/sys/CriticalSection.h"
#include "common/sys/Thread.h"
#include "marncomm/client/MCIdentityObj.h"

class CCDebug;
class QTXClient;
class RemoteDbgOpts;
class Socket;
class SocketCommRsc;

// Copies the host's debug output into a local text file over a connection of its own ("Debug"): it asks
// the host to route its debug output to the protocol connection and polls the host's debug class every
// 100 ms until it is stopped.
class DebugClientThread : public Thread {
public:
    DebugClientThread();
    ~DebugClientThread() override;

    // Disconnects, then opens the connection and logs in with the thread's identity. Errors pass to the
    // caller after a disconnect.
    virtual void connect(const char* host, int port);
    virtual void disconnect();
    // Opens the log file and starts the thread; see the throws in the definition.
    virtual void startLog(const RemoteDbgOpts& opts);
    virtual void stopLog();
    virtual bool isConnected() const { return connected_; }
    virtual bool isLogging() const { return isRunning(); }

    void run() override;

private:
    CriticalSection lock_;
    std::unique_ptr<Socket> p_socket_;
    std::unique_ptr<SocketCommRsc> p_rsc_;
    class QTXCInt* p_link_ = nullptr;
    std::unique_ptr<QTXClient> p_client_;
    std::unique_ptr<CCDebug> p_ccDbg_;
    bool connected_ = false;
    std::FILE* p_fh_ = nullptr;
    MCT_Identity identity_{};
};
