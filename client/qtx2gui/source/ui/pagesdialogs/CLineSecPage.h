#pragma once

#include "qtx2gui/source/regopts/LineSecOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"

// The line-section quantities derived from the characteristic impedance Z0 (ohms) and the relative phase
// velocity (of the speed of light, 3e10 cm/s). Every result is 0 where its divisor is 0.
namespace linesec {
constexpr double SPEED_OF_LIGHT_CM_S = 3e10;
// L in nH/cm.
double inductance(double z0, double phaseVel);
// C in pF/cm.
double capacitance(double z0, double phaseVel);
// Er = (c / v) squared.
double permittivity(double phaseVel);
// Z0 = sqrt(L / C), L in nH/cm and C in pF/cm.
double impedance(double nHPerCm, double pFPerCm);
// The phase velocity of a relative permittivity.
double phaseVelocity(double er);
}  // namespace linesec

// "Line Section Settings" (template 162): the characteristic impedance and phase velocity of a line
// section (LineSecOpts, section "LineSec") with the inductance, capacitance and permittivity they give.
// No sheet adds it.
class CLineSecPage : public CMyPropPage {
public:
    static constexpr UINT IDD = 162;
    enum {
        IDC_Z0 = 1073,
        IDC_L = 1105,
        IDC_C = 1104,
        IDC_PHASE_VEL = 1075,
        IDC_ER = 1076,
        IDC_DEFAULTS = 1077
    };

    CLineSecPage();
    LineSecOpts* getLineSecOpts() { return &opts_; }

    CWnd* validate() override;
    BOOL apply() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void show(CNumericEdit& edit, double value);
    void showAll(double z0, double phaseVel);
    // Registers the change and focus-loss handlers of one edit; the recompute runs only after the user
    // changed that edit.
    void watch(int id, CNumericEdit& edit, void (CLineSecPage::*recompute)());
    void onZ0();
    void onLC();
    void onEr();
    void onPhaseVel();

    LineSecOpts opts_;
    bool pageWriting_ = false;
    int typedId_ = 0;
    CNumericEdit z0_{-LINE_SEC_DIGITS, LINE_SEC_DECIMALS};
    CNumericEdit l_{-LINE_SEC_DIGITS, LINE_SEC_DECIMALS};
    CNumericEdit c_{-LINE_SEC_DIGITS, LINE_SEC_DECIMALS};
    CNumericEdit phaseVel_{-LINE_SEC_DIGITS, LINE_SEC_DECIMALS};
    CNumericEdit er_{-LINE_SEC_DIGITS, LINE_SEC_DECIMALS};
};
