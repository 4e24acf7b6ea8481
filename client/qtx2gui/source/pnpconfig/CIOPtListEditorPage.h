// Page 1 of the I/O point editor, "Point Editor": the points of the list the list manager made
// current. It builds a point from a type and its parameters under a default name, inserts it after
// the selected point (or overwrites the parameters of the point of that name), and removes points.
// The fundamentals A to C known for the list come from the tracking configuration (for a list built
// from it) and from the list's frequency points.
#pragma once

#include <cstdint>

#include "libpnp/source/IOPtListFmt.h"
#include "qtx2gui/platform/window/CButton.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CEdit.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/CStatic.h"
#include "qtx2gui/source/pnpconfig/IOPtEditorData.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

class CIOPtListEditorPage : public CMyPropPage {
public:
    static constexpr UINT IDD = 179;
    static constexpr int IDC_NEW = 4;
    static constexpr int IDC_REMOVE = 5;
    static constexpr int IDC_FUNDAMENTAL = 1027;
    static constexpr int IDC_FORMAT2 = 1162;
    static constexpr int IDC_POINTS = 1224;
    static constexpr int IDC_NAME = 1229;
    static constexpr int IDC_TYPE = 1230;
    static constexpr int IDC_INSERT = 1233;
    static constexpr int IDC_POINT_INFO = 1236;
    static constexpr int IDC_LIST1 = 1238;
    static constexpr int IDC_LIST2 = 1239;
    static constexpr int IDC_LABEL1 = 1240;
    static constexpr int IDC_LABEL2 = 1241;
    static constexpr int IDC_LABEL3 = 1242;
    static constexpr int IDC_FUND_LABEL = 1280;
    static constexpr int IDC_ACTIVE = 1390;
    static constexpr int MAX_FUNDS = 3;
    static constexpr int MAX_HARMONIC = 14;
    // The formats a measurement point offers: Voltage to Reactance. dB and Microseconds would be
    // written with the unit of Voltage under a name saying otherwise.
    static constexpr int NUM_POINT_FORMATS = IOPtListFmt::e_fmtReactance + 1;

    static constexpr const char* TITLE = "I/O Point Editor";
    static constexpr const char* INVALID_NAME_TEXT = "Invalid I/O point name.\nInvalid characters: %s";
    static constexpr const char* LIST_FULL_TEXT =
        "The point list is full. The list has a capacity of %d I/O points.";
    static constexpr const char* FREQ_LIMIT_TEXT =
        "Unable to insert I/O point. Only %d frequency point can be added to the list.";
    static constexpr const char* ONE_ONLY_TEXT =
        "%s already exists in this list. Only one %s point is allowed.";

    static const uint32_t IOPT_PRESET_FREQS[10];

    explicit CIOPtListEditorPage(IOPtEditorData* p_data);
    ~CIOPtListEditorPage() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    const IOPtParams& params() const { return params_; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    bool addFundamental(uint32_t freq);
    bool removeFundamental(int index);
    void resetEditor();
    void collectFundamentals();
    void fillFundamentals(CComboBox& list);
    void fillPointList();
    void fillFormats(CComboBox& list);
    void selectFormat(CComboBox& list, int fmt);
    void layoutFor(uint32_t type);
    void showPair(int labelId, CComboBox& list, bool show);
    void showParams();
    void showName();
    void showPoint();
    int findPresetFreq(uint32_t freq);
    uint32_t fundAt(int index) const;

    void onType();
    void onFundamental();
    void onList1();
    void onList2();
    void onFormat2();
    void onNew();
    void onInsert();
    void onRemove();

    static void warn(const std::string& text);

    IOPtEditorData* p_data_;
    IOPtParams params_;
    uint32_t funds_[MAX_FUNDS] = {};
    int numFunds_ = 0;
    CStatic info_;
    CEdit name_;
    CComboBox type_;
    CComboBox fund_;
    CComboBox list1_;
    CComboBox list2_;
    CComboBox format2_;
    CListBox points_;
    CButton active_;
};
