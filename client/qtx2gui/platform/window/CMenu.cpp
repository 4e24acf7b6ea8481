/*
 * Wraps a tree of QMenus in an interface of command ids, keeping the ids and the owner window as
 * dynamic properties on the Qt objects themselves. Several CMenu objects can therefore refer to
 * one QMenu, and the one that created it through LoadMenu() or CreatePopupMenu() is the one that
 * deletes it. When a popup opens, initMenuPopup() sends WM_INITMENUPOPUP to the owner stored by
 * setOwner(), so the owner must be set beforehand. A chosen command leaves by one of two routes:
 * connectCommands() passes menu bar entries to dispatchMenuCommand(), while TrackPopupMenu()
 * returns or posts the command itself.
 */
#include "qtx2gui/platform/window/CMenu.h"

#include "qtx2gui/platform/window/CWnd.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/platform/window/Resources.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QVariant>

namespace {

const char* const kIdProperty = "qtxCommandId";
const char* const kOwnerProperty = "qtxMenuOwner";

UINT idOf(const QAction* a)
{
    // An action without the property gives an invalid QVariant, which reads as 0, the value for no
    // command.
    return a->property(kIdProperty).toUInt();
}

void build(QMenu* menu, const std::vector<MenuItemDef>& items);

QMenu* newPopup(QWidget* parent)
{
    auto* m = new QMenu(parent);
    // Submenus are made here too, so each popup asks its owner for an update when it opens, not
    // just the outermost one.
    QObject::connect(m, &QMenu::aboutToShow, m, [m] { initMenuPopup(m); });
    return m;
}

void build(QMenu* menu, const std::vector<MenuItemDef>& items)
{
    for (const MenuItemDef& item : items) {
        switch (item.kind) {
        case MenuItemDef::Separator:
            menu->addSeparator();
            break;
        case MenuItemDef::Popup: {
            // The submenu is a child of the menu it hangs in; initMenuPopup() relies on that
            // parent to find its position.
            QMenu* sub = newPopup(menu);
            sub->setTitle(toQ(item.text));
            build(sub, item.items);
            menu->addMenu(sub);
            break;
        }
        case MenuItemDef::Command: {
            QAction* a = menu->addAction(toQ(item.text));
            a->setProperty(kIdProperty, item.id);
            break;
        }
        }
    }
}

void setOwnerRecursive(QMenu* menu, HWND owner)
{
    // The owner is stored on each nested menu, because initMenuPopup() reads it from the popup
    // that is opening. A submenu added later has none until setOwner() runs again.
    menu->setProperty(kOwnerProperty, QVariant::fromValue(reinterpret_cast<quintptr>(owner)));
    for (QAction* a : menu->actions())
        if (a->menu() != nullptr)
            setOwnerRecursive(a->menu(), owner);
}

PopupItem itemOf(const QAction* a)
{
    PopupItem item;
    item.separator = a->isSeparator();
    item.text = fromQ(a->text());
    item.enabled = a->isEnabled();
    item.checked = a->isChecked();
    // The recursion copies the whole nested tree, so the result is a snapshot that later menu
    // changes do not touch.
    if (a->menu() != nullptr) {
        for (const QAction* sub : a->menu()->actions())
            item.items.push_back(itemOf(sub));
    } else if (!item.separator) {
        item.id = idOf(a);
    }
    return item;
}

// The enabled command `id` in the menu or its submenus.
QAction* enabledCommand(QMenu* menu, UINT id)
{
    for (QAction* a : menu->actions()) {
        if (a->menu() != nullptr) {
            if (QAction* found = enabledCommand(a->menu(), id))
                return found;
        } else if (!a->isSeparator() && idOf(a) == id) {
            // A disabled match gives the same null as no match, and TrackPopupMenu() rejects the
            // command in both cases.
            return a->isEnabled() ? a : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

UINT showPopupMenu(const PopupRequest& request, QMenu* popup)
{
    // exec() runs a nested event loop in which the menu can be deleted, and its actions with it.
    // The guard then turns null and the action is not read.
    QPointer<QMenu> guard(popup);
    QAction* a = popup->exec(QPoint(request.x, request.y));
    return guard && a != nullptr ? idOf(a) : 0;
}

CMenu::CMenu() = default;

CMenu::CMenu(QMenu* menu) : menu_(menu) {}

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT id)
{
    // The lookup comes before DestroyMenu(), so an unknown id leaves the present menu in place.
    const std::vector<MenuItemDef>* def = FindMenuResource(id);
    if (def == nullptr)
        return FALSE;
    DestroyMenu();
    menu_ = newPopup(nullptr);
    owned_ = true;
    build(menu_, *def);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    DestroyMenu();
    menu_ = newPopup(nullptr);
    owned_ = true;
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, const std::string& text)
{
    if (menu_ == nullptr)
        return FALSE;
    // MF_SEPARATOR takes precedence: the id, text and state flags are then ignored.
    if (flags & MF_SEPARATOR) {
        menu_->addSeparator();
        return TRUE;
    }
    QAction* a = menu_->addAction(toQ(text));
    a->setProperty(kIdProperty, id);
    a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    if (flags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    // The wrappers go first, since they point at submenus of the menu given up below. They do not
    // own them, so clearing the map deletes no QMenu.
    subMenus_.clear();
    if (menu_ == nullptr)
        return FALSE;
    if (owned_)
        menu_->deleteLater();  // it may be the menu whose signal is running
    menu_ = nullptr;
    owned_ = false;
    return TRUE;
}

void CMenu::setOwner(CWnd* owner)
{
    if (menu_ != nullptr)
        setOwnerRecursive(menu_, owner != nullptr ? owner->GetSafeHwnd() : nullptr);
}

void CMenu::connectCommands()
{
    if (menu_ == nullptr)
        return;
    QMenu* root = menu_;
    // Walks the nested menus with an explicit stack; an entry that opens a submenu is queued for
    // its contents and gets no connection itself.
    std::vector<QMenu*> pending{root};
    while (!pending.empty()) {
        QMenu* m = pending.back();
        pending.pop_back();
        for (QAction* a : m->actions()) {
            if (a->menu() != nullptr) {
                pending.push_back(a->menu());
                continue;
            }
            // The mark lets this run again after entries were added, without a command being sent
            // twice for one click.
            if (a->isSeparator() || idOf(a) == 0 || a->property("qtxConnected").toBool())
                continue;
            a->setProperty("qtxConnected", true);
            QObject::connect(a, &QAction::triggered, a, [root, a] {
                // The owner is read from the root menu when the entry is chosen, so a later
                // setOwner() takes effect without reconnecting.
                const auto owner = reinterpret_cast<HWND>(root->property(kOwnerProperty).value<quintptr>());
                dispatchMenuCommand(CWnd::FromHandle(owner), idOf(a));
            });
        }
    }
}

std::vector<PopupItem> CMenu::items() const
{
    std::vector<PopupItem> out;
    if (menu_ != nullptr)
        for (const QAction* a : menu_->actions())
            out.push_back(itemOf(a));
    return out;
}

CMenu* CMenu::GetSubMenu(int pos) const
{
    if (menu_ == nullptr || pos < 0 || pos >= menu_->actions().size())
        return nullptr;
    QMenu* sub = menu_->actions().at(pos)->menu();
    if (sub == nullptr)
        return nullptr;
    // The wrapper is created on first request and cached, so repeated calls return the same
    // pointer. It becomes invalid when DestroyMenu() runs here or DeleteMenu() removes the entry.
    auto& slot = subMenus_[sub];
    if (!slot)
        slot = std::make_unique<CMenu>(sub);
    return slot.get();
}

int CMenu::GetMenuItemCount() const
{
    return menu_ != nullptr ? static_cast<int>(menu_->actions().size()) : -1;
}

UINT CMenu::GetMenuItemID(int pos) const
{
    if (menu_ == nullptr || pos < 0 || pos >= menu_->actions().size())
        return MENU_NOT_FOUND;
    const QAction* a = menu_->actions().at(pos);
    if (a->menu() != nullptr)
        return MENU_NOT_FOUND;
    return a->isSeparator() ? 0 : idOf(a);
}

// Gives the menu that holds the entry and writes the entry's position within that menu to index,
// which stays untouched on failure. Callers must apply the index to the returned menu, which may
// be a submenu.
QMenu* CMenu::find(UINT item, UINT flags, int* index) const
{
    if (menu_ == nullptr)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (static_cast<int>(item) >= menu_->actions().size())
            return nullptr;
        *index = static_cast<int>(item);
        return menu_;
    }
    // By command, one menu's entries are scanned completely before a submenu is opened, so a match
    // at the outer level wins over a nested one with the same id. Popups and separators are never
    // matched this way.
    std::vector<QMenu*> pending{menu_};
    while (!pending.empty()) {
        QMenu* m = pending.back();
        pending.pop_back();
        const QList<QAction*> actions = m->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i]->menu() != nullptr)
                pending.push_back(actions[i]->menu());
            else if (!actions[i]->isSeparator() && idOf(actions[i]) == item) {
                *index = i;
                return m;
            }
        }
    }
    return nullptr;
}

std::string CMenu::GetMenuString(UINT item, UINT flags) const
{
    int index = 0;
    QMenu* m = find(item, flags, &index);
    return m != nullptr ? fromQ(m->actions().at(index)->text()) : std::string();
}

BOOL CMenu::DeleteMenu(UINT item, UINT flags)
{
    int index = 0;
    QMenu* m = find(item, flags, &index);
    if (m == nullptr)
        return FALSE;
    QAction* a = m->actions().at(index);
    // A popup is found by position alone, and so directly in this menu, which makes this object's
    // cache the right one to clear. The wrapper goes before the menu it points to.
    if (a->menu() != nullptr)
        subMenus_.erase(a->menu());
    // Removal shifts the later positions at once, while deletion waits for the event loop in case
    // this action's own signal is still running.
    m->removeAction(a);
    a->deleteLater();
    return TRUE;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    int index = 0;
    QMenu* m = find(item, flags, &index);
    if (m == nullptr)
        return MENU_NOT_FOUND;
    const QAction* a = m->actions().at(index);
    // The bits add up: a disabled, checked command gives 0x0001 | 0x0002 | 0x0008 = 0x000B. An
    // enabled, unchecked one gives 0, which differs from MENU_NOT_FOUND.
    UINT state = a->isEnabled() ? MF_ENABLED : (MF_GRAYED | MF_DISABLED);
    if (a->isChecked())
        state |= MF_CHECKED;
    if (a->isSeparator())
        state |= MF_SEPARATOR;
    return state;
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags)
{
    // Read before the change. flags serves twice, choosing the lookup by MF_BYPOSITION and giving
    // the new state. A command in state 0x000B returns 0x0003 here, as the check bit is masked
    // out.
    const UINT previous = GetMenuState(item, flags);
    int index = 0;
    if (QMenu* m = find(item, flags, &index))
        m->actions().at(index)->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return previous == MENU_NOT_FOUND ? previous : (previous & (MF_GRAYED | MF_DISABLED));
}

UINT CMenu::CheckMenuItem(UINT item, UINT flags)
{
    const UINT previous = GetMenuState(item, flags);
    int index = 0;
    if (QMenu* m = find(item, flags, &index)) {
        QAction* a = m->actions().at(index);
        // QAction ignores setChecked() unless it is checkable.
        a->setCheckable(true);
        a->setChecked((flags & MF_CHECKED) != 0);
    }
    return previous == MENU_NOT_FOUND ? previous : (previous & MF_CHECKED);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* exclude)
{
    if (menu_ == nullptr)
        return FALSE;
    // The handle is taken now so that the owner object need not be touched after the popup, when
    // it may be gone.
    const HWND ownerHandle = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    setOwner(owner);
    // The owner updates the entries before items() copies them, so the request shows their current
    // texts and states.
    initMenuPopup(menu_);
    PopupRequest request;
    request.owner = owner;
    request.x = x;
    request.y = y;
    request.flags = flags;
    if (exclude != nullptr) {
        request.hasExclude = true;
        request.exclude = *exclude;
    }
    request.items = items();
    UINT chosen = answerPopupMenu(request, menu_);
    // Only an enabled entry of this popup can be chosen.
    if (chosen != 0 && (menu_ == nullptr || enabledCommand(menu_, chosen) == nullptr))
        chosen = 0;
    // With TPM_RETURNCMD nothing is posted, and the BOOL carries the command id itself.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen == 0)
        return FALSE;
    if (ownerHandle != nullptr)
        ::PostMessage(ownerHandle, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

UINT commandIdOf(const QAction* action)
{
    return action != nullptr ? idOf(action) : 0;
}

void initMenuPopup(QMenu* popup)
{
    const auto owner = reinterpret_cast<HWND>(popup->property(kOwnerProperty).value<quintptr>());
    CWnd* wnd = CWnd::FromHandle(owner);
    if (wnd == nullptr)
        return;
    // The position of a submenu within its parent menu; a popup without a parent menu reports 0.
    int index = 0;
    if (auto* parentMenu = qobject_cast<QMenu*>(popup->parent())) {
        const QList<QAction*> actions = parentMenu->actions();
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i]->menu() == popup)
                index = i;
    }
    // A non-owning wrapper on the stack: its end leaves the QMenu alone, and a handler must not
    // keep the pointer.
    CMenu wrapper(popup);
    wnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&wrapper), index);
}

void dispatchMenuCommand(CWnd* owner, UINT id)
{
    if (owner == nullptr)
        return;
    // The probe asks whether the owner would handle the command. If not, the main window gets it,
    // unless there is none or it is the owner itself; the owner then receives the message anyway.
    CmdRequest probe;
    probe.kind = CmdRequest::Probe;
    CWnd* target = owner;
    if (!owner->OnCmdMsg(id, probe) && AfxGetMainWnd() != nullptr && AfxGetMainWnd() != owner)
        target = AfxGetMainWnd();
    target->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}
