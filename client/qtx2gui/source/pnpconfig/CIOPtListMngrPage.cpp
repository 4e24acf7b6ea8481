/*
 * Keeps a local set of I/O point lists, which can be created, imported, renamed and deleted, and
 * exchanges it with the receiver. Edits change only lists_, the list box and the shared p_data_,
 * which names the list the other pages work on. Receiver instances to be removed gather in
 * deletedInst_ until updateReceiver sends deletions, changed lists and the active choice, in that
 * order. refreshLists goes the other way and replaces the local set with what the receiver holds.
 * The active list is known by the name shown in active_, so renaming or deleting it has to correct
 * that text too.
 */
#include "qtx2gui/source/pnpconfig/CIOPtListMngrPage.h"

#include <algorithm>
#include <cstdio>

#include "libpnp/source/IOPointListObj.h"
#include "libpnp/source/QTXIOPtList.h"
#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/platform/window/CWaitCursor.h"
#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/CCPnPIOPtList.h"
#include "qtx2gui/qtxcomm/NAKExc.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/pnpconfig/IOPtEditorIds.h"
#include "qtx2gui/source/ui/Notifier.h"

#include "ui_IOPtListMngrPage.h"

QTX_DIALOG_TEMPLATE(CIOPtListMngrPage::IDD, Ui::IOPtListMngrPage)

namespace {

// Text beyond 255 characters is cut off. The arguments go straight to snprintf, so a std::string
// has to be passed as c_str().
template <class... Args>
std::string format(const char* fmt, Args... args)
{
    char buf[256];
    std::snprintf(buf, sizeof(buf), fmt, args...);
    return buf;
}

// A lost link or a reply time-out: every further transaction would wait for the time-out as well.
bool linkLost(const LocalNAKExc& exc)
{
    return exc.getErrorCode() == 0;
}

}  // namespace

CIOPtListMngrPage::CIOPtListMngrPage(IOPtEditorData* p_data) : CMyPropPage(IDD, 0), p_data_(p_data)
{
    onControl(IDC_LISTS, LBN_SELCHANGE, [this] { onSelChange(); });
    onControl(IDC_LISTS, LBN_DBLCLK, [this] { onEdit(); });
    onCommand(IDC_EDIT, [this] { onEdit(); });
    onCommand(IDC_DELETE, [this] { onDelete(); });
    onCommand(IDC_NEW, [this] { newList(); });
    onCommand(IDC_NEW_FROM_CFG, [this] { newListFromCfg(); });
    // Opening a file is left to the sheet: the command is posted, so it runs after this handler
    // has returned.
    onCommand(IDC_NEW_FROM_FILE, [this] {
        if (CWnd* p_sheet = GetParent(); p_sheet != nullptr)
            p_sheet->PostMessage(WM_COMMAND, ID_IOPT_FILE_OPEN, 0);
    });
    onCommand(IDC_SELECT_ACTIVE, [this] { onSelectActive(); });
    onCommand(IDC_RENAME, [this] { onRename(); });
    onCommand(IDC_REFRESH, [this] { onRefresh(); });
    onCommand(IDC_UPDATE, [this] { onUpdate(); });
}

// Clearing the lists also resets p_data_, so the shared editor data must outlive this page.
CIOPtListMngrPage::~CIOPtListMngrPage()
{
    clearLists();
}

void CIOPtListMngrPage::DoDataExchange(CDataExchange* dx)
{
    CMyPropPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_LISTS, listBox_);
    DDX_Control(dx, IDC_SELECTED, selected_);
    DDX_Control(dx, IDC_ACTIVE, active_);
}

BOOL CIOPtListMngrPage::OnInitDialog()
{
    CMyPropPage::OnInitDialog();
    // One character less than the buffer size leaves room for the terminating zero.
    selected_.SetLimitText(QTXIOPtList::NAME_SIZE - 1);
    clearLists();
    fillListBox();
    deletedInst_.clear();
    initialize(TRUE);
    setModified(FALSE);
    return TRUE;
}

void CIOPtListMngrPage::warn(const std::string& text)
{
    ::MessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

CCPnPIOPtList* CIOPtListMngrPage::client()
{
    return QTXMngr::getInstance()->getIOPtListClient();
}

// Three things count as a change: the page's own flag, instances still to be deleted on the
// receiver, and a list that carries its own modified flag.
BOOL CIOPtListMngrPage::isModified()
{
    if (CMyPropPage::isModified() || !deletedInst_.empty())
        return TRUE;
    return std::any_of(lists_.begin(), lists_.end(), [](const auto& l) { return l->isModified(); }) ? TRUE
                                                                                                    : FALSE;
}

// An index out of range gives nullptr, so callers can pass the list box selection unchecked,
// including the negative value for no selection. This relies on the rows standing in the same
// order as lists_.
QTXIOPtList* CIOPtListMngrPage::getList(int index) const
{
    if (index < 0 || index >= getListCount())
        return nullptr;
    return lists_[static_cast<size_t>(index)].get();
}

QTXIOPtList* CIOPtListMngrPage::findList(const std::string& name) const
{
    for (const auto& l : lists_)
        if (sameIOPtName(l->getName(), name))
            return l.get();
    return nullptr;
}

// Takes ownership only when it returns true. Callers therefore pass get() and call release() after
// success; on false their unique_ptr still frees the list. A list without a name is refused, as
// the name is what findList goes by.
bool CIOPtListMngrPage::addList(QTXIOPtList* p_list)
{
    if (p_list == nullptr || getListCount() >= MAX_LISTS || p_list->getName()[0] == '\0')
        return false;
    lists_.emplace_back(p_list);
    return true;
}

void CIOPtListMngrPage::removeListAt(int index)
{
    if (index < 0 || index >= getListCount())
        return;
    // The shared pointer has to be dropped before erase destroys the list it points to.
    if (p_data_->p_list == lists_[static_cast<size_t>(index)].get())
        p_data_->set(nullptr, false);
    lists_.erase(lists_.begin() + index);
}

void CIOPtListMngrPage::clearLists()
{
    lists_.clear();
    p_data_->set(nullptr, false);
}

// Instance 0 marks a list the receiver does not hold, so there is nothing to delete for it. An
// instance already noted is not added twice.
void CIOPtListMngrPage::addDeletedInst(uint8_t inst)
{
    if (inst == 0 || deletedInst_.size() >= static_cast<size_t>(MAX_LISTS))
        return;
    if (std::find(deletedInst_.begin(), deletedInst_.end(), inst) == deletedInst_.end())
        deletedInst_.push_back(inst);
}

// Rebuilds the rows from lists_ and leaves no list current. With no lists left, the active name
// goes as well and the numbering of new lists starts again at 1.
void CIOPtListMngrPage::fillListBox()
{
    listBox_.ResetContent();
    selected_.SetWindowText("");
    p_data_->set(nullptr, false);
    if (lists_.empty()) {
        active_.SetWindowText("");
        newListCount_ = 0;
        return;
    }
    for (const auto& l : lists_)
        listBox_.AddString(l->getName());
}

std::string CIOPtListMngrPage::activeName() const
{
    return active_.GetWindowText();
}

void CIOPtListMngrPage::nameNewList(QTXIOPtList& list)
{
    const std::tm date = today();
    const std::string day = format("%d-%.2d-%.2d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    // Tries one number more than there are lists, so at least one name is free. With newListCount_
    // 0 and two lists, n runs from 1 to 3, and two lists can block only two of these.
    for (int n = newListCount_ + 1; n <= newListCount_ + getListCount() + 1; ++n) {
        const std::string name = format("%s_list%d", day.c_str(), n);
        if (findList(name) == nullptr) {
            list.setName(name.c_str());
            break;
        }
    }
    ++newListCount_;
}

// Expects a list without a final name: it is named here before addList, which refuses an empty
// name.
void CIOPtListMngrPage::addNewList(std::unique_ptr<QTXIOPtList> list)
{
    if (getListCount() >= MAX_LISTS) {
        warn(format(LIST_LIMIT_TEXT, MAX_LISTS));
        return;
    }
    nameNewList(*list);
    if (addList(list.get())) {
        listBox_.AddString(list.release()->getName());
        setModified(TRUE);
    }
}

void CIOPtListMngrPage::newList()
{
    // Checked before the list is built, so that a full set costs no construction; addNewList
    // checks again for itself.
    if (getListCount() >= MAX_LISTS) {
        warn(format(LIST_LIMIT_TEXT, MAX_LISTS));
        return;
    }
    addNewList(std::make_unique<QTXIOPtList>(LIST_CAPACITY));
}

void CIOPtListMngrPage::newListFromCfg()
{
    if (getListCount() >= MAX_LISTS) {
        warn(format(LIST_LIMIT_TEXT, MAX_LISTS));
        return;
    }
    addNewList(std::make_unique<QTXIOPtList>(p_data_->stdCfg, LIST_CAPACITY));
}

// Failures with a text for the user are thrown as Exc and shown by the handler at the end. Any
// exception from loading becomes the invalid file message, and lists_ stays as it was.
void CIOPtListMngrPage::importList(const std::string& path)
{
    try {
        if (getListCount() >= MAX_LISTS)
            throw Exc(format(LIST_LIMIT_TEXT, MAX_LISTS).c_str());
        auto obj = std::make_unique<IOPointListObj>();
        try {
            obj->loadFile(path.c_str());
        } catch (const std::exception&) {
            throw Exc(INVALID_FILE_TEXT);
        }
        char buf[QTXIOPtList::NAME_SIZE] = {};
        obj->getName(buf, sizeof(buf));
        std::string name = buf;
        if (findList(name) != nullptr) {
            bool found = false;
            for (int i = 1; i <= getListCount() && !found; ++i) {
                // The base gives way to the suffix, so that the numbered name stays within 99
                // characters and differs from the others.
                const std::string suffix = "_" + std::to_string(i);
                // With a 99 character name and suffix "_1", 97 characters are kept and the result
                // is 99 again. A short name such as "abc" is kept whole and becomes "abc_1".
                const std::string candidate =
                    name.substr(0, QTXIOPtList::NAME_SIZE - 1 - std::min(suffix.size(), name.size())) +
                    suffix;
                if (findList(candidate) == nullptr) {
                    name = candidate;
                    found = true;
                }
            }
            if (!found)
                throw Exc(SIMILAR_NAMES_TEXT);
        }
        auto list = std::make_unique<QTXIOPtList>(*obj, LIST_CAPACITY);
        list->setName(name.c_str());
        if (addList(list.get())) {
            listBox_.AddString(list.release()->getName());
            setModified(TRUE);
        }
    } catch (const Exc& exc) {
        warn(exc.getMessage());
        selected_.SetFocus();
    } catch (const std::exception&) {
    }
}

// Writes the current list through a temporary object, so neither the list set nor its modified
// state is touched by this page.
void CIOPtListMngrPage::exportList(const std::string& path)
{
    if (p_data_->p_list == nullptr)
        return;
    try {
        IOPointListObj obj;
        p_data_->p_list->toObj(obj);
        obj.exportFile(path.c_str());
    } catch (const std::exception&) {
        warn(INVALID_FILE_TEXT);
        selected_.SetFocus();
    }
}

void CIOPtListMngrPage::onSelChange()
{
    const int sel = listBox_.GetCurSel();
    if (sel < 0) {
        p_data_->set(nullptr, false);
        selected_.SetWindowText("");
        return;
    }
    const std::string name = listBox_.GetText(sel);
    selected_.SetWindowText(name);
    p_data_->set(findList(name), sameIOPtName(activeName(), name));
}

// Also runs on a double click in the list box. Without a current list the editor page would have
// nothing to show, so the page stays.
void CIOPtListMngrPage::onEdit()
{
    if (p_data_->p_list == nullptr)
        return;
    if (CPropertySheet* p_sheet = sheet(); p_sheet != nullptr)
        p_sheet->SetActivePage(1);
}

void CIOPtListMngrPage::onSelectActive()
{
    const int sel = listBox_.GetCurSel();
    if (sel < 0)
        return;
    active_.SetWindowText(listBox_.GetText(sel));
    // The selected row is the current list, so the shared flag can be set along with the name.
    p_data_->isActive = true;
    setModified(TRUE);
}

void CIOPtListMngrPage::onRename()
{
    const std::string text = selected_.GetWindowText();
    if (text.empty())
        return;
    const int sel = listBox_.GetCurSel();
    QTXIOPtList* p_list = getList(sel);
    // A name that sameIOPtName takes as equal to the present one ends here; otherwise findList
    // below would find the list itself and report the name as used.
    if (p_list == nullptr || sameIOPtName(text, p_list->getName()))
        return;
    try {
        if (findList(text) != nullptr)
            throw Exc(NAME_USED_TEXT);
        if (!isValidIOPtListName(text))
            throw Exc(format(INVALID_NAME_TEXT, invalidIOPtListNameChars()).c_str());
    } catch (const Exc& exc) {
        warn(exc.getMessage());
        selected_.SetFocus();
        return;
    }
    p_list->setName(text.c_str());
    // The row is replaced at the same index to keep the list box in step with lists_; the
    // selection is then set again because its row was deleted.
    listBox_.DeleteString(sel);
    listBox_.InsertString(sel, p_list->getName());
    listBox_.SetCurSel(sel);
    if (p_data_->p_list == p_list && p_data_->isActive)
        active_.SetWindowText(p_list->getName());
    // A renamed list is sent as a new one: its old instance is queued for deletion, and instance 0
    // makes updateReceiver call create instead of update.
    if (p_list->getInstID() != 0) {
        addDeletedInst(p_list->getInstID());
        p_list->setInstID(0);
    }
    setModified(TRUE);
}

void CIOPtListMngrPage::onDelete()
{
    const int sel = listBox_.GetCurSel();
    QTXIOPtList* p_list = getList(sel);
    if (p_list == nullptr)
        return;
    // The active state and the instance must be read now, since removeListAt destroys the list and
    // resets p_data_.
    const bool wasActive = p_data_->p_list == p_list && sameIOPtName(activeName(), p_list->getName());
    const uint8_t inst = p_list->getInstID();
    removeListAt(sel);
    addDeletedInst(inst);
    listBox_.DeleteString(sel);
    if (!lists_.empty()) {
        // The list that moved up into the gap is selected, or the first one if the last row went.
        // Of three lists, deleting index 1 selects index 1, while deleting index 2 selects index
        // 0.
        const int next = sel < getListCount() ? sel : 0;
        listBox_.SetCurSel(next);
        QTXIOPtList* p_next = getList(next);
        selected_.SetWindowText(p_next->getName());
        // The active role passes to the newly selected list if the active one was deleted, or if
        // only one list remains.
        if (wasActive || getListCount() == 1) {
            active_.SetWindowText(p_next->getName());
            p_data_->set(p_next, true);
        } else {
            p_data_->set(p_next, false);
        }
    } else {
        p_data_->set(nullptr, false);
        selected_.SetWindowText("");
        active_.SetWindowText("");
        newListCount_ = 0;
    }
    // The receiver still holds the list: its deletion is a change that OK and Apply send.
    if (inst != 0)
        setModified(TRUE);
}

// The command and this window are stored as pending before the connection dialog is requested, so
// the request is already on record when the posted message is handled.
void CIOPtListMngrPage::askConnection(UINT command)
{
    QTXMngr::getInstance()->setPendingCommandFor(command, GetSafeHwnd());
    getNotifier().postMessage(WM_COMMAND, ID_CONNECTION_OPEN, 0);
}

void CIOPtListMngrPage::onRefresh()
{
    if (QTXMngr::getInstance()->isConnected())
        refreshLists();
    else
        askConnection(IDC_REFRESH);
}

void CIOPtListMngrPage::onUpdate()
{
    if (QTXMngr::getInstance()->isConnected())
        updateReceiver();
    else
        askConnection(IDC_UPDATE);
}

void CIOPtListMngrPage::refreshLists()
{
    if (!lists_.empty() && isModified()) {
        if (::MessageBox(nullptr, OVERWRITE_QUESTION, AfxGetAppName(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
    }
    // Everything local is dropped before the first transaction, so a refresh that fails later
    // leaves only the lists read up to then.
    clearLists();
    fillListBox();
    deletedInst_.clear();
    CCPnPIOPtList* p_cc = client();
    if (p_cc == nullptr)
        return;
    bool failed = false;
    {
        CWaitCursor wait;
        try {
            p_cc->refresh();
            const uint8_t activeInst = p_cc->getActiveInst();
            for (int i = 0; i < p_cc->getNumInst(); ++i) {
                const uint8_t inst = p_cc->getInstId(i);
                if (inst == 0)
                    continue;
                auto list = std::make_unique<QTXIOPtList>(LIST_CAPACITY);
                list->setInstID(inst);
                try {
                    p_cc->read(*list);
                } catch (const LocalNAKExc& exc) {
                    // Rethrowing leaves the loop for the outer handler, which reports the failure.
                    // Other errors skip just this instance, and the remaining ones are still read.
                    if (linkLost(exc))
                        throw;
                    continue;
                } catch (const std::exception&) {
                    continue;
                }
                if (addList(list.get())) {
                    QTXIOPtList* p_list = list.release();
                    listBox_.AddString(p_list->getName());
                    if (inst == activeInst)
                        active_.SetWindowText(p_list->getName());
                    // Cleared last, after the instance and the content were filled in, so that a
                    // list just read does not count as changed in isModified.
                    p_list->setModified(false);
                }
            }
        } catch (const std::exception&) {
            failed = true;
        }
    }
    if (failed)
        warn(REFRESH_FAILED_TEXT);
    setModified(FALSE);
}

// Returns true only if every step succeeded. An ordinary error lets the following steps go on,
// while a lost link skips the rest of them.
bool CIOPtListMngrPage::updateReceiver()
{
    CCPnPIOPtList* p_cc = client();
    if (p_cc == nullptr) {
        warn(UPDATE_FAILED_TEXT);
        return false;
    }
    bool ok = true;
    {
        CWaitCursor wait;
        bool lost = false;
        auto failure = [&](const std::exception& exc) {
            ok = false;
            const auto* p_local = dynamic_cast<const LocalNAKExc*>(&exc);
            // Once set, lost stays set. Exceptions of other types count as failures but do not
            // stop the transfer.
            lost = lost || (p_local != nullptr && linkLost(*p_local));
        };
        std::vector<uint8_t> stillPending;
        for (uint8_t inst : deletedInst_) {
            // After a lost link the remaining instances are kept without trying them. With 3, 5
            // and 7 queued and the link lost at 5, instances 5 and 7 stay pending.
            if (lost) {
                stillPending.push_back(inst);
                continue;
            }
            try {
                p_cc->remove(inst);
            } catch (const std::exception& exc) {
                failure(exc);
                stillPending.push_back(inst);
            }
        }
        deletedInst_ = stillPending;
        for (const auto& l : lists_) {
            if (lost)
                break;
            if (!l->isModified())
                continue;
            try {
                if (l->getInstID() != 0)
                    p_cc->update(*l);
                else
                    p_cc->create(*l);
                // Reached only if the transaction did not throw, so a list that failed keeps its
                // flag and is sent again by the next update.
                l->setModified(false);
            } catch (const std::exception& exc) {
                failure(exc);
            }
        }
        if (!lost) {
            try {
                const std::string active = activeName();
                // Stays 0 if no list bears the active name, and setActive is then called with 0.
                // The search runs after the transfers, as create and update work on these same
                // list objects.
                uint8_t inst = 0;
                for (const auto& l : lists_) {
                    if (sameIOPtName(l->getName(), active)) {
                        inst = l->getInstID();
                        break;
                    }
                }
                p_cc->setActive(inst);
                p_cc->saveOnReceiver();
            } catch (const std::exception& exc) {
                failure(exc);
            }
        }
        // What failed stays pending, so that OK, Apply or Update QTX2 sends it again.
        setModified(ok ? FALSE : TRUE);
    }
    if (ok)
        ::MessageBox(nullptr, UPDATE_DONE_TEXT, AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
    else
        warn(UPDATE_FAILED_TEXT);
    return ok;
}
