// A host played by the test over a socket pair: it reads each command the client sends and
// answers with what the script gives for it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "qtx/client/QTXClient.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/io/link_test_support.h"

namespace linktest {

using Bytes = std::vector<uint8_t>;
// The bytes to send for a command (empty: send nothing).
using Answer = std::function<Bytes(const Bytes& command)>;

// The reply to a command: its header with this type and payload.
inline Bytes replyTo(const Bytes& command, uint8_t type, const Bytes& payload = {})
{
    Bytes header(command.begin() + 2, command.begin() + 8);
    header[0] = type;
    return wirePacket(header, payload);
}

class ScriptedLink {
public:
    ScriptedLink()
    {
        rsc_ = std::make_unique<SocketCommRsc>(pair_.socket(), 4096, "ClientSock", nullptr);
        link_ = std::make_unique<QTXCInt>(rsc_.get());
        link_->open();
    }
    ~ScriptedLink()
    {
        link_->close();
        join();
    }

    // Answers the next commands in order, on a thread of its own.
    void serve(std::vector<Answer> answers)
    {
        join();
        thread_ = std::thread([this, answers] {
            for (const Answer& answer : answers) {
                Bytes length = pair_.receive(2);
                if (length.size() < 2)
                    return;
                Bytes rest = pair_.receive(static_cast<size_t>((length[0] << 8) | length[1]));
                Bytes command = length;
                command.insert(command.end(), rest.begin(), rest.end());
                {
                    std::lock_guard<std::mutex> lock(m_);
                    commands_.push_back(command);
                }
                const Bytes reply = answer(command);
                if (!reply.empty())
                    pair_.send(reply);
            }
        });
    }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    std::vector<Bytes> commands()
    {
        std::lock_guard<std::mutex> lock(m_);
        return commands_;
    }

    SocketPair& pair() { return pair_; }
    SocketCommRsc& rsc() { return *rsc_; }
    QTXCInt* link() { return link_.get(); }

private:
    SocketPair pair_;
    std::unique_ptr<SocketCommRsc> rsc_;
    std::unique_ptr<QTXCInt> link_;
    std::thread thread_;
    std::mutex m_;
    std::vector<Bytes> commands_;
};

// Answers of a log-in that gives connection instance inst.
inline std::vector<Answer> loginAnswers(uint8_t inst)
{
    return {
        [inst](const Bytes& c) {
            Bytes r = replyTo(c, 3);
            r[6] = inst;
            return r;
        },
        [](const Bytes& c) { return replyTo(c, 1); },
        [](const Bytes& c) { return replyTo(c, 1); },
    };
}

}  // namespace linktest
