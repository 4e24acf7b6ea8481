// Page 0 of the I/O point editor, "List Manager": the lists the user works on (at most 10), loaded
// from the receiver, created, imported, exported, renamed, deleted and made active, and written back
// to the receiver through the connection's point-list class client.
//
// The list box (1235) holds the names of lists_ in the same order; the static 1237 shows the name of
// the list regarded as active (the page keeps no other record of it). Names are compared ignoring
// case over their first 99 characters.
//
// The class client is taken from the connection manager each time it is needed, after any question
// box, and never kept across a message loop: the connection may go while a box is open.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "qtx2gui/platform/window/CEdit.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/CStatic.h"
#include "qtx2gui/source/pnpconfig/IOPtEditorData.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

class CCPnPIOPtList;
class QTXIOPtList;

class CIOPtListMngrPage : public CMyPropPage {
public:
    static constexpr UINT IDD = 178;
    static constexpr int IDC_EDIT = 1225;
    static constexpr int IDC_DELETE = 1226;
    static constexpr int IDC_NEW_FROM_CFG = 1227;
    static constexpr int IDC_SELECTED = 1228;
    static constexpr int IDC_NEW_FROM_FILE = 1229;
    static constexpr int IDC_SELECT_ACTIVE = 1230;
    static constexpr int IDC_RENAME = 1231;
    static constexpr int IDC_NEW = 1232;
    static constexpr int IDC_REFRESH = 1233;
    static constexpr int IDC_UPDATE = 1234;
    static constexpr int IDC_LISTS = 1235;
    static constexpr int IDC_ACTIVE = 1237;
    static constexpr int MAX_LISTS = 10;
    static constexpr int LIST_CAPACITY = 100;

    static constexpr const char* LIST_LIMIT_TEXT = "Unable to add list. A total of %d lists can be added.";
    static constexpr const char* INVALID_FILE_TEXT = "Invalid I/O point file.";
    static constexpr const char* SIMILAR_NAMES_TEXT =
        "Unable to add to list - too many lists with the similar names";
    static constexpr const char* NAME_USED_TEXT = "This list name is already used.";
    static constexpr const char* INVALID_NAME_TEXT = "Invalid list name.\nInvalid characters: %s";
    static constexpr const char* OVERWRITE_QUESTION =
        "This will overwrite your changes with the settings on the QTX2 receiver.\r\nDo you wish to continue?";
    static constexpr const char* REFRESH_FAILED_TEXT =
        "Failed to refresh the list. Please check your connection to the QTX2 receiver.";
    static constexpr const char* UPDATE_FAILED_TEXT = "Failed to update the QTX2 receiver.";
    static constexpr const char* UPDATE_DONE_TEXT = "QTX2 receiver updated successfully.";

    explicit CIOPtListMngrPage(IOPtEditorData* p_data);
    ~CIOPtListMngrPage() override;

    // File > New: the New button.
    void newList();
    // New From Cfg: a list built from the editor data's tracking configuration.
    void newListFromCfg();
    // File > Open: a list from a point-list file, named after the file (numbered when taken).
    void importList(const std::string& path);
    // File > Save As: writes the current list of the editor data to path.
    void exportList(const std::string& path);
    // Sends pending deletions and modified lists, then the active list, and makes the receiver save
    // them. Reports the result in a box; false when anything failed or no connection is open, in which
    // case what was not sent stays pending (failed deletions, lists' flags, the page's flag).
    bool updateReceiver();
    // The page's own flag, a modified list, or a deletion not yet sent.
    BOOL isModified() override;

    int getListCount() const { return static_cast<int>(lists_.size()); }
    QTXIOPtList* getList(int index) const;
    QTXIOPtList* findList(const std::string& name) const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    // The local date that new-list names carry: the clock's. Defined in a file of its own
    // (CIOPtListMngrPageDate.cpp): a program that links a definition of its own names its lists by that.
    static std::tm today();
    bool addList(QTXIOPtList* p_list);
    void removeListAt(int index);
    void clearLists();
    void addDeletedInst(uint8_t inst);
    void fillListBox();
    void nameNewList(QTXIOPtList& list);
    void addNewList(std::unique_ptr<QTXIOPtList> list);
    void refreshLists();
    std::string activeName() const;

    void onSelChange();
    void onEdit();
    void onSelectActive();
    void onRename();
    void onDelete();
    void onRefresh();
    void onUpdate();
    void askConnection(UINT command);

    static void warn(const std::string& text);
    static CCPnPIOPtList* client();

    IOPtEditorData* p_data_;
    std::vector<std::unique_ptr<QTXIOPtList>> lists_;
    std::vector<uint8_t> deletedInst_;
    int newListCount_ = 0;
    CListBox listBox_;
    CEdit selected_;
    CStatic active_;
};
