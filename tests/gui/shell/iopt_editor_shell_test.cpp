// The I/O point editor inside the program: Update QTX2 while disconnected makes the main frame connect,
// and the frame's pending command then updates the receiver once; a sheet closed before the connection
// is made drops that command.

#include "ShellFixture.h"

#include <QAbstractButton>
#include <QTimer>

#include <stdexcept>

#include "libpnp/client/PnPCIOPointListClass.h"
#include "qtx2gui/source/pnpconfig/CIOPtEditorPropertySheet.h"
#include "qtx2gui/source/pnpconfig/CIOPtListMngrPage.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "support/ListDates.h"

namespace shelltest {
namespace {

class IOPtEditorShell : public ShellTest {
protected:
    // One "instance:name" string for each point list on the host, such as "1:2021-04-20_list1".
    std::vector<std::string> hostNames()
    {
        std::vector<std::string> out;
        // Held for the whole walk, so the lists can't change between reading the instances and
        // reading their names.
        CriticalSectionGuard hold(host_->state().lock());
        HostPointLists& lists = host_->state().instrument().pointLists();
        for (uint8_t inst : lists.instances())
            out.push_back(std::to_string(inst) + ":" + lists.list(inst)->name());
        return out;
    }
    // Instance creations of the point-list class the host received.
    int listCreations()
    {
        int n = 0;
        for (const HostPacketRecord& r : host_->received())
            if (r.bytes.size() >= 10 && r.bytes[2] == e_mcpktCommand && r.bytes[4] == e_mcsvcCreateInst &&
                r.bytes[5] == e_pnpclsIOPointList)
                ++n;
        return n;
    }
    // The sheet's List Manager page, as the sheet holds it (page 0).
    static CIOPtListMngrPage& mngrPage(CIOPtEditorPropertySheet& sheet)
    {
        auto* p_page = dynamic_cast<CIOPtListMngrPage*>(sheet.GetPage(0));
        // Throws instead of asserting: a fatal gtest assertion returns without a value, and this
        // function must return a reference.
        if (p_page == nullptr)
            throw std::logic_error("no List Manager page at 0 of the sheet");
        return *p_page;
    }
    static void click(CWnd& page, int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(page.GetDlgItem(id)->widget());
        ASSERT_NE(nullptr, b);
        b->click();
    }
    static void newListOn(CIOPtEditorPropertySheet& sheet)
    {
        // tm_year counts from 1900 and tm_mon from 0, so 121, 3, 20 is 2021-04-20, the date the
        // new list's name is expected to carry.
        listdates::setToday([] {
            std::tm t{};
            t.tm_year = 121;
            t.tm_mon = 3;
            t.tm_mday = 20;
            return t;
        });
        click(mngrPage(sheet), CIOPtListMngrPage::IDC_NEW);
        // The fixed date covers only the click on New.
        listdates::setToday({});
    }
};

TEST_F(IOPtEditorShell, UpdateWhileDisconnectedConnectsThenUpdatesOnce)
{
    startApp();
    ASSERT_FALSE(QTXMngr::getInstance()->isConnected());
    CIOPtEditorPropertySheet sheet;
    bool updated = false;
    // Queued before DoModal blocks, so it runs inside the sheet's own event loop.
    QTimer::singleShot(0, [&] {
        newListOn(sheet);
        click(mngrPage(sheet), CIOPtListMngrPage::IDC_UPDATE);
        // A timeout leaves updated false and still reaches the OK below, so DoModal returns and
        // the test fails instead of hanging.
        updated = waitFor([&] {
            for (const std::string& t : boxes_.texts())
                if (t == CIOPtListMngrPage::UPDATE_DONE_TEXT)
                    return true;
            return false;
        });
        // Gives a repeated update the chance to show before the counts below are taken.
        pumpEvents();
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(IDOK, sheet.DoModal());
    EXPECT_TRUE(updated);
    EXPECT_TRUE(QTXMngr::getInstance()->isConnected());
    EXPECT_FALSE(QTXMngr::getInstance()->hasPendingCommand());
    EXPECT_EQ((std::vector<std::string>{"1:2021-04-20_list1"}), hostNames());
    EXPECT_EQ(1, listCreations());
    int done = 0;
    for (const std::string& t : boxes_.texts())
        done += t == CIOPtListMngrPage::UPDATE_DONE_TEXT ? 1 : 0;
    EXPECT_EQ(1, done);
}

TEST_F(IOPtEditorShell, ASheetClosedBeforeTheConnectionDropsThePendingUpdate)
{
    startApp();
    {
        // The inner scope destroys the sheet before the wait for the connection.
        CIOPtEditorPropertySheet sheet;
        QTimer::singleShot(0, [&] {
            newListOn(sheet);
            click(mngrPage(sheet), CIOPtListMngrPage::IDC_UPDATE);
            sheet.PressButton(PSBTN_CANCEL);
        });
        EXPECT_EQ(IDCANCEL, sheet.DoModal());
    }
    // The connection must be up first: without it, the checks for no update would pass whatever
    // became of the command.
    EXPECT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
    pumpEvents();
    EXPECT_FALSE(QTXMngr::getInstance()->hasPendingCommand());
    EXPECT_TRUE(hostNames().empty());
    EXPECT_EQ(0, listCreations());
    for (const std::string& t : boxes_.texts())
        EXPECT_NE(CIOPtListMngrPage::UPDATE_DONE_TEXT, t);
}

}  // namespace
}  // namespace shelltest
