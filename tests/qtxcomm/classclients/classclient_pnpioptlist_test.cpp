// The I/O point-list class client against the stand-in host: each operation's transactions and what
// they leave on the receiver, and the failure paths (a refused name read, a list the receiver cannot
// report, a refused copy after create, a stalled reply, a command that cannot be built).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libpnp/client/PnPCIOPointListClass.h"
#include "libpnp/source/QTXIOPtList.h"
#include "qtx2gui/qtxcomm/CCPnPIOPtList.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/PointListClass.h"
#include "qtxcomm/classclients/ClassClientFixture.h"
#include "support/ReplyTimeout.h"

namespace cctest {
namespace {

constexpr uint8_t CLS = e_pnpclsIOPointList;

// The helpers work on two sides. preload, withLists and hostList reach the host's lists directly,
// so they leave no trace among the recorded commands, while cc() goes over the link and sent()
// shows what that cost. A test can therefore set up lists first and still compare the complete
// sequence of commands.
class CCPnPIOPtListTest : public ClassClientTest {
protected:
    template <class Fn>
    void withLists(Fn&& fn)
    {
        // The lock is held for the whole of fn, so fn should keep to the lists and be short.
        CriticalSectionGuard hold(host_->state().lock());
        fn(host_->state().instrument().pointLists());
    }

    void preload(uint8_t inst, const std::string& name, std::vector<std::string> lines = {})
    {
        withLists([&](HostPointLists& lists) {
            // The list belongs to the host's collection, and the pointer is used only under the
            // lock that withLists holds.
            IOPointListObj* p = lists.put(inst);
            p->setName(name.c_str());
            for (const std::string& line : lines) {
                p->addLine(line.c_str());
            }
        });
    }

    // The host's list at inst as its name and lines; "<none>" when it holds none.
    std::vector<std::string> hostList(uint8_t inst)
    {
        std::vector<std::string> out;
        withLists([&](HostPointLists& lists) {
            IOPointListObj* p = lists.list(inst);
            if (p == nullptr) {
                // The marker sets a missing list apart from one that exists with an empty name,
                // which comes back as a single empty string.
                out.push_back("<none>");
                return;
            }
            out.push_back(p->name());
            char buf[IOPointListObj::LINE_SIZE];
            for (int i = 0; i < p->getCount(); ++i) {
                p->getLine(i, buf, sizeof(buf));
                // The string is built from buf at once, because the next getLine overwrites the
                // buffer.
                out.emplace_back(buf);
            }
        });
        return out;
    }

    // {service, instance, id} of each command the host received.
    std::vector<std::vector<int>> sent()
    {
        std::vector<std::vector<int>> out;
        for (const Bytes& cmd : commands()) {
            // The class byte is checked here and then left out of the triples. The last number is
            // 0 for services that name no attribute or function.
            EXPECT_EQ(CLS, cmd[1]);
            out.push_back({cmd[0], cmd[2], cmd[3]});
        }
        return out;
    }

    static std::unique_ptr<QTXIOPtList> listOf(const char* name, std::vector<const char*> lines)
    {
        auto list = std::make_unique<QTXIOPtList>(100);
        list->setName(name);
        for (const char* line : lines) {
            // The parsed point is freed at the end of each pass, so the list has to hold its own
            // copy of it.
            std::unique_ptr<QTXPoint> p(parsePointLine(line));
            EXPECT_TRUE(list->addPoint(p.get())) << line;
        }
        return list;
    }

    CCPnPIOPtList& cc()
    {
        // The client is made on first use and then kept, so what a refresh stored is still there
        // for later calls in the same test.
        if (!cc_) {
            cc_ = std::make_unique<CCPnPIOPtList>(client(), &lock_);
        }
        return *cc_;
    }

    std::unique_ptr<CCPnPIOPtList> cc_;
};

}  // namespace

TEST_F(CCPnPIOPtListTest, ConstructionSendsNothing)
{
    cc();
    EXPECT_TRUE(commands().empty());
    // Before a refresh there are no records, and asking for index 0 gives instance 0 instead of
    // failing.
    EXPECT_EQ(0, cc().getNumInst());
    EXPECT_EQ(0, cc().getInstId(0));
}

TEST_F(CCPnPIOPtListTest, CreateIsTwoTransactionsAndLeavesTheInstance)
{
    // With instance 1 taken the host has to hand out 2, which shows that the number in the list
    // comes from the reply.
    preload(1, "taken");
    auto list = listOf("New", {"VIP_13MHz_V_Fund,,Meas,A,,0,1,0,1,Vrms", "VIP_Transient,,Transient"});
    cc().create(*list);
    EXPECT_EQ(2, list->getInstID());
    // The create goes to instance 0, the class itself. The copy that follows is addressed to the
    // instance the host has just returned.
    EXPECT_EQ((std::vector<std::vector<int>>{{e_mcsvcCreateInst, 0, 0}, {e_mcsvcSetObjCopy, 2, 0}}), sent());
    EXPECT_EQ((std::vector<std::string>{"New", "VIP_13MHz_V_Fund,,Meas,A,,0,1,0,1,Vrms",
                                        "VIP_Transient,,Transient"}),
              hostList(2));
}

TEST_F(CCPnPIOPtListTest, UpdateReadAndTheLargestList)
{
    preload(4, "Probe", {"old,,Transient"});
    // The largest list the editor can build: 100 points of 99-character names and descriptions.
    QTXIOPtList big(100);
    big.setName(std::string(99, 'L').c_str());
    MeasQTXPoint m(std::string(99, 'n').c_str(), std::string(99, 'd').c_str());
    // This is the smallest 32-bit integer, written as a subtraction because 2147483648 does not
    // fit in an int. With its sign it takes 11 characters, the longest such a number can be.
    m.setHarmonic(-2147483647 - 1);
    m.setActive(-2147483647 - 1);
    m.setUnits(e_unitRelPhase);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(big.addPoint(&m));
    }
    big.setInstID(4);
    cc().update(big);
    // The name and 100 lines make 101 entries, so the old single line was replaced and not added
    // to.
    EXPECT_EQ(101u, hostList(4).size());

    QTXIOPtList back(100);
    // read takes the instance to ask for from the list itself, so it must be set beforehand.
    back.setInstID(4);
    cc().read(back);
    EXPECT_EQ(4, back.getInstID());
    EXPECT_EQ(100, back.getCount());
    EXPECT_EQ(std::string(99, 'L'), back.getName());
    char a[QTXPoint::LINE_BUF_SIZE];
    char b[QTXPoint::LINE_BUF_SIZE];
    // The last point is compared because a list cut short would lose it first. Each call has its
    // own buffer, since both texts must exist at once.
    EXPECT_STREQ(m.writeLine(a, sizeof(a)), back.getPoint(99)->writeLine(b, sizeof(b)));
}

TEST_F(CCPnPIOPtListTest, RefreshReadsListsActiveAndNames)
{
    preload(1, "one");
    preload(2, "two");
    // The gap in the numbers separates position from instance: index 2 holds instance 5.
    preload(5, "five");
    withLists([](HostPointLists& lists) { lists.setActive(5); });
    cc().refresh();
    EXPECT_EQ(3, cc().getNumInst());
    EXPECT_EQ(5, cc().getActiveInst());
    EXPECT_EQ(1, cc().getInstId(0));
    EXPECT_EQ(2, cc().getInstId(1));
    EXPECT_EQ(5, cc().getInstId(2));
    // An index past the last record or below zero gives 0, which is no list's instance here.
    EXPECT_EQ(0, cc().getInstId(3));
    EXPECT_EQ(0, cc().getInstId(10));
    EXPECT_EQ(0, cc().getInstId(-1));
    // The list and the active instance are read from the class, as instance 0. Then one name is
    // read for each listed instance, in list order.
    EXPECT_EQ((std::vector<std::vector<int>>{{e_mcsvcGetInstList, 0, 0},
                                             {e_mcsvcGetAttrib, 0, e_ptLstClsActiveInst},
                                             {e_mcsvcGetAttrib, 1, e_ptLstName},
                                             {e_mcsvcGetAttrib, 2, e_ptLstName},
                                             {e_mcsvcGetAttrib, 5, e_ptLstName}}),
              sent());
}

TEST_F(CCPnPIOPtListTest, RemoveDeletesThenDestroys)
{
    preload(3, "three", {"a,,Transient"});
    // The list to be removed is made the active one, so the removal must also take the active
    // instance back to 0.
    withLists([](HostPointLists& lists) { lists.setActive(3); });
    cc().remove(3);
    // The delete function is executed on the instance and so has to come while the instance still
    // exists.
    EXPECT_EQ(
        (std::vector<std::vector<int>>{{e_mcsvcExecute, 3, e_ptLstFnDelete}, {e_mcsvcDestroyInst, 3, 0}}),
        sent());
    EXPECT_EQ(std::vector<std::string>{"<none>"}, hostList(3));
    withLists([](HostPointLists& lists) { EXPECT_EQ(0, lists.active()); });
}

TEST_F(CCPnPIOPtListTest, SetActiveAndSaveOnReceiver)
{
    preload(1, "one", {"a,,Transient"});
    preload(2, "two");
    cc().setActive(2);
    withLists([](HostPointLists& lists) { EXPECT_EQ(2, lists.active()); });
    cc().saveOnReceiver();
    EXPECT_EQ((std::vector<std::vector<int>>{{e_mcsvcSetAttrib, 0, e_ptLstClsActiveInst},
                                             {e_mcsvcExecute, 0, e_ptLstClsFnSave}}),
              sent());
    // What the receiver saved comes back after the lists changed.
    cc().remove(1);
    cc().setActive(0);
    withLists([](HostPointLists& lists) { lists.restore(); });
    EXPECT_EQ((std::vector<std::string>{"one", "a,,Transient"}), hostList(1));
    withLists([](HostPointLists& lists) { EXPECT_EQ(2, lists.active()); });
}

TEST_F(CCPnPIOPtListTest, RefusedNameReadIsSkipped)
{
    preload(1, "one");
    preload(2, "two");
    preload(3, "three");
    preload(4, "four");
    host_->passNext(4);  // instance list, active instance, two names
    host_->nakNext(e_mcerrNotAllowed);
    cc().refresh();
    EXPECT_EQ(4, cc().getNumInst());
    EXPECT_EQ(3, cc().getInstId(2));  // the third record stands, its name empty
    EXPECT_EQ(4, cc().getInstId(3));
    // The list, the active instance and four names make six: the refused name is neither asked for
    // again nor a reason to stop before the fourth.
    EXPECT_EQ(6u, commands().size());
}

TEST_F(CCPnPIOPtListTest, FailurePaths)
{
    // local tells which side has to report the failure, the client itself or the host by a
    // refusal. commandsSent shows how far the operation got before it failed.
    struct Case {
        std::string label;
        std::function<void()> run;
        bool local;
        int code;
        size_t commandsSent;
    };
    // The cases capture this list by reference. It is used again after the loop, to show that a
    // failed create can be completed.
    auto retried = listOf("Retry", {"r,,Transient"});
    QTXIOPtList notOnReceiver(100);
    const std::vector<Case> cases = {
        {"eleven lists",
         [&] {
             ScriptedHostClass& cls = script(CLS);
             cls.onGetInstList = [](HostCall& c) {
                 // The count byte and eleven pairs are well formed, so it is the number of lists
                 // alone that makes the client give up. It does so after this one command, before
                 // reading the active instance or a name.
                 c.reply.putU8(11);
                 for (uint8_t i = 1; i <= 11; ++i) {
                     c.reply.putU8(CLS);
                     c.reply.putU8(i);
                 }
                 return static_cast<uint8_t>(e_mcerrSuccess);
             };
             cc().refresh();
         },
         true, e_mcerrInvalidParam, 1},
        {"copy refused after create",
         [&] {
             // The create goes through and the copy is refused, which makes two commands and
             // leaves an empty list on the host.
             host_->passNext(1);
             host_->nakNext(e_mcerrNoRoom);
             cc().create(*retried);
         },
         false, e_mcerrNoRoom, 2},
        {"read of a list not on the receiver", [&] { cc().read(notOnReceiver); }, true, e_mcerrNotAllowed, 0},
    };
    for (const Case& c : cases) {
        host_->clearReceived();
        const int code = c.local ? localFailure(c.run) : hostRefusal(c.run);
        EXPECT_EQ(c.code, code) << c.label;
        EXPECT_EQ(c.commandsSent, commands().size()) << c.label;
        {
            CriticalSectionGuard hold(host_->state().lock());
            // Puts the ordinary point-list class back in place of the scripted one from the first
            // case. The lists are kept in the instrument, so the one made by the second case
            // outlives the exchange.
            host_->classes().add(std::make_unique<PointListHostClass>());
        }
    }
    // The failed refresh left no records, and create does not add one: the client learns of the
    // new list only by a refresh.
    EXPECT_EQ(0, cc().getNumInst());

    // The list kept its new instance, so the retry updates it: one list on the receiver.
    ASSERT_EQ(1, retried->getInstID());
    EXPECT_EQ(std::vector<std::string>{""}, hostList(1));  // made, still empty
    cc().update(*retried);
    EXPECT_EQ((std::vector<std::string>{"Retry", "r,,Transient"}), hostList(1));
    cc().refresh();
    EXPECT_EQ(1, cc().getNumInst());
}

TEST_F(CCPnPIOPtListTest, StalledNameReadEndsTheRefresh)
{
    preload(1, "one");
    preload(2, "two");
    const replytimeout::Shortened shortTimeout(300);
    // The list, the active instance and the first name go through, and the second name stalls.
    // Unlike a refused name, this empties the whole table, including the record whose name had
    // already arrived.
    host_->passNext(3);
    host_->stallNext(1);
    EXPECT_EQ(e_mcerrUnknown, localFailure([&] { cc().refresh(); }));
    EXPECT_EQ(0, cc().getNumInst());
    EXPECT_EQ(0, cc().getInstId(0));
}

// A list whose packet form exceeds the command buffer is not built (the editor's lists stay below it:
// see UpdateReadAndTheLargestList).
TEST(PnPCIOPointListClassTest, ListBeyondTheClassClientsBufferIsNotBuilt)
{
    PnPCIOPointListClass cls(1);
    // The lines offer 30,000 characters in all. The size check further down makes sure that what
    // the object kept is large enough for the test to mean something.
    for (int i = 0; i < 100; ++i) {
        cls.getPointList().addLine(std::string(300, 'x').c_str());
    }
    // The buffer has the size the client itself uses. The filler is not zero, so the bytes do not
    // pass for an empty command.
    std::vector<uint8_t> buf(CCPnPIOPtList::CMD_BUF_SIZE, 0xEE);
    MCPacket cmd(buf.data(), static_cast<int>(buf.size()));
    EXPECT_GT(cls.getPointList().size(), 25990);
    EXPECT_EQ(e_mcerrNoRoom, cls.cmdSetObjCopy(cmd));
    // The length stays 0, so no partly built command is left to be sent.
    EXPECT_EQ(0, cmd.getLength());
}

}  // namespace cctest
