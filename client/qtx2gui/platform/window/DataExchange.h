#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <string>

class CWnd;

// Moves values between a dialog's controls and its members (UpdateData). In the save
// direction a value that does not parse or is out of range shows the platform's message,
// focuses its control and ends the exchange (UpdateData returns FALSE).
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate)
    {}

    // The control the following DDV checks refer to (set by every DDX call).
    CWnd* PrepareCtrl(int id);
    // Shows nothing more; focuses the last prepared control and ends the exchange.
    [[noreturn]] void Fail();

    CWnd* m_pDlgWnd;
    bool m_bSaveAndValidate;

private:
    int lastId_ = 0;
};

// Thrown by CDataExchange::Fail; UpdateData catches it.
struct DataExchangeFailure {};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button among `firstId`, `firstId` + 1, ... (-1 when none).
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars);
