// The I/O point editor against the stand-in host: the acquisition fixture (host in-process, a
// registry file of the test's own, the connection manager, a recording main frame) with a saved
// tracking configuration ("0\StdCfg", one fundamental at 13.56 MHz), lists seeded on the host, a
// fixed date for new-list names, boxes and file dialogs answered by the window layer's hooks, and
// helpers that work the controls as a user would.
#pragma once

#include "acq/AcqFixture.h"
#include "gui/GuiTestSupport.h"
#include "gui/StandInConnection.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "libpnp/client/PnPCIOPointListClass.h"
#include "libpnp/source/IOPointListObj.h"
#include "libpnp/source/IOPtListFmt.h"
#include "libpnp/source/QTXIOPtList.h"
#include "libpnp/source/QTXPoint.h"
#include "platform/registry/RegistryTestUtil.h"
#include "qtx2gui/platform/window/CMenu.h"
#include "qtx2gui/qtxcomm/CCPnPIOPtList.h"
#include "qtx2gui/source/pnpconfig/CIOPtEditorPropertySheet.h"
#include "qtx2gui/source/pnpconfig/CIOPtListEditorPage.h"
#include "qtx2gui/source/pnpconfig/CIOPtListMngrPage.h"
#include "qtx2gui/source/pnpconfig/IOPtEditorIds.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "support/FileDialogHooks.h"
#include "support/ListDates.h"

namespace iopttest {

using Mngr = CIOPtListMngrPage;
using Editor = CIOPtListEditorPage;

// The sheet's pages as the sheet holds them: the List Manager at 0, the Point Editor at 1.
template <class Page>
Page& sheetPage(CIOPtEditorPropertySheet& sheet, int index)
{
    auto* p_page = dynamic_cast<Page*>(sheet.GetPage(index));
    if (p_page == nullptr)
        throw std::logic_error("no such page at " + std::to_string(index) + " of the sheet");
    return *p_page;
}

inline Mngr& mngrPage(CIOPtEditorPropertySheet& sheet)
{
    return sheetPage<Mngr>(sheet, 0);
}
inline Editor& editorPage(CIOPtEditorPropertySheet& sheet)
{
    return sheetPage<Editor>(sheet, 1);
}

inline QWidget* item(CWnd& page, int id)
{
    CWnd* p = page.GetDlgItem(id);
    EXPECT_NE(nullptr, p) << "control " << id;
    return p != nullptr ? p->widget() : nullptr;
}

inline void click(CWnd& page, int id)
{
    auto* b = qobject_cast<QAbstractButton*>(item(page, id));
    ASSERT_NE(nullptr, b) << "button " << id;
    b->click();
}

// Selects a row of a list box as the user does (-1: none).
inline void pickRow(CWnd& page, int id, int row)
{
    auto* l = qobject_cast<QListWidget*>(item(page, id));
    ASSERT_NE(nullptr, l);
    if (row < 0)
        l->clearSelection();
    else
        l->setCurrentRow(row);
}

inline void pickCombo(CWnd& page, int id, int index)
{
    auto* c = qobject_cast<QComboBox*>(item(page, id));
    ASSERT_NE(nullptr, c);
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
}

inline std::vector<std::string> rows(CWnd& page, int id)
{
    std::vector<std::string> out;
    if (auto* l = qobject_cast<QListWidget*>(item(page, id)))
        for (int i = 0; i < l->count(); ++i)
            out.push_back(l->item(i)->text().toStdString());
    if (auto* c = qobject_cast<QComboBox*>(item(page, id)))
        for (int i = 0; i < c->count(); ++i)
            out.push_back(c->itemText(i).toStdString());
    return out;
}

inline int selection(CWnd& page, int id)
{
    if (auto* l = qobject_cast<QListWidget*>(item(page, id)))
        return l->selectedItems().isEmpty() ? -1 : l->row(l->selectedItems().front());
    if (auto* c = qobject_cast<QComboBox*>(item(page, id)))
        return c->currentIndex();
    return -2;
}

inline bool shown(CWnd& page, int id)
{
    QWidget* w = item(page, id);
    return w != nullptr && !w->isHidden();
}

// Chooses a command of the sheet's menu bar and lets its posted command run.
inline void chooseMenu(CWnd& sheet, UINT id)
{
    auto* bar = sheet.widget()->findChild<QMenuBar*>();
    ASSERT_NE(nullptr, bar);
    for (QAction* top : bar->actions())
        if (QMenu* popup = top->menu())
            for (QAction* a : popup->actions())
                if (commandIdOf(a) == id) {
                    a->trigger();
                    pumpEvents();
                    return;
                }
    ADD_FAILURE() << "no menu command " << id;
}

// Answers file dialogs from a queue of paths (empty: cancelled) and records the requests.
class FileDialogRecorder {
public:
    FileDialogRecorder()
    {
        previous_ = setFileDialogHook([this](const FileDialogRequest& r) -> std::optional<std::string> {
            requests.push_back(r);
            if (answers.empty())
                return std::nullopt;
            std::string a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~FileDialogRecorder() { setFileDialogHook(previous_); }
    std::vector<FileDialogRequest> requests;
    std::deque<std::string> answers;

private:
    FileDialogHook previous_;
};

class IOPtEditorTest : public acqtest::AcqTest {
protected:
    void SetUp() override
    {
        AcqTest::SetUp();
        StdCfgObj cfg = acqtest::freeRunConfig(10);
        Persistent record;
        cfg.toProps(record.getProperties());
        ASSERT_TRUE(record.saveProperties("StdCfg"));
        listdates::setToday([] {
            std::tm t{};
            t.tm_year = 121;
            t.tm_mon = 3;
            t.tm_mday = 20;
            return t;
        });
    }
    void TearDown() override
    {
        listdates::setToday({});
        AcqTest::TearDown();
    }

    template <class Fn>
    void withLists(Fn&& fn)
    {
        CriticalSectionGuard hold(host_->state().lock());
        fn(host_->state().instrument().pointLists());
    }

    void seed(uint8_t inst, const std::string& name, const std::vector<std::string>& lines = {})
    {
        withLists([&](HostPointLists& lists) {
            IOPointListObj* p = lists.put(inst);
            p->setName(name.c_str());
            for (const std::string& line : lines)
                p->addLine(line.c_str());
        });
    }
    void seedActive(uint8_t inst)
    {
        withLists([&](HostPointLists& lists) { lists.setActive(inst); });
    }

    // "inst:name" of every list the host holds, ascending.
    std::vector<std::string> hostNames()
    {
        std::vector<std::string> out;
        withLists([&](HostPointLists& lists) {
            for (uint8_t inst : lists.instances())
                out.push_back(std::to_string(inst) + ":" + lists.list(inst)->name());
        });
        return out;
    }
    std::vector<std::string> hostLines(uint8_t inst)
    {
        std::vector<std::string> out;
        withLists([&](HostPointLists& lists) {
            IOPointListObj* p = lists.list(inst);
            if (p == nullptr)
                return;
            char buf[IOPointListObj::LINE_SIZE];
            for (int i = 0; i < p->getCount(); ++i) {
                p->getLine(i, buf, sizeof(buf));
                out.emplace_back(buf);
            }
        });
        return out;
    }
    int hostActive()
    {
        int active = -1;
        withLists([&](HostPointLists& lists) { active = lists.active(); });
        return active;
    }

    // {service, instance, id} of each point-list command the host received since clearReceived.
    std::vector<std::vector<int>> listCommands()
    {
        std::vector<std::vector<int>> out;
        for (const std::vector<int>& c : commands())
            if (c[1] == e_pnpclsIOPointList)
                out.push_back({c[0], c[2], c[3]});
        return out;
    }

    // Runs the sheet modally; steps drive it from inside its loop. A sheet the steps left open is
    // cancelled afterwards.
    INT_PTR run(CIOPtEditorPropertySheet& sheet, const std::function<void()>& steps)
    {
        QTimer::singleShot(0, [&] {
            steps();
            if (sheet.widget() != nullptr && sheet.widget()->isVisible()) {
                leftOpen = true;
                sheet.PressButton(PSBTN_CANCEL);
            }
        });
        return sheet.DoModal();
    }

    // The link to the stand-in host, as the main frame makes it once the user has chosen the host.
    void connect() { ASSERT_TRUE(guitest::connectToStandInHost(host_->port())); }

    // Refresh from the receiver, through the page's button.
    void refresh(CIOPtEditorPropertySheet& sheet) { click(mngrPage(sheet), Mngr::IDC_REFRESH); }

    MessageBoxRecorder boxes;
    FileDialogRecorder files;
    bool leftOpen = false;
};

}  // namespace iopttest
