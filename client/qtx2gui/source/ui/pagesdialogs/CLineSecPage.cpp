/*
 * Keeps five line quantities in step while the user edits them, of which the impedance and phase
 * velocity are stored and the rest derived. Typing in an edit records its ID in typedId_, and
 * leaving that edit runs its recompute once. Values the page writes itself go through show, whose
 * pageWriting_ flag keeps them from counting as typing, so one recompute does not start another.
 */
#include "qtx2gui/source/ui/pagesdialogs/CLineSecPage.h"

#include <cmath>
#include <string>

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_LineSecPage.h"

QTX_DIALOG_TEMPLATE(CLineSecPage::IDD, Ui::LineSecPage)

namespace linesec {
// With 50 ohms and velocity 1, 50 / 3e10 * 1e9 gives about 1.667 nH/cm.
double inductance(double z0, double phaseVel)
{
    const double v = phaseVel * SPEED_OF_LIGHT_CM_S;
    return v != 0.0 ? z0 / v * 1e9 : 0.0;
}

// With 50 ohms and velocity 1, 1e12 / (50 * 3e10) gives about 0.667 pF/cm.
double capacitance(double z0, double phaseVel)
{
    const double v = phaseVel * SPEED_OF_LIGHT_CM_S;
    return z0 * v != 0.0 ? 1e12 / (z0 * v) : 0.0;
}

// Half the speed of light gives a ratio of 2 and so a permittivity of 4; phaseVelocity turns 4
// back into 0.5.
double permittivity(double phaseVel)
{
    const double v = phaseVel * SPEED_OF_LIGHT_CM_S;
    if (v == 0.0)
        return 0.0;
    const double ratio = SPEED_OF_LIGHT_CM_S / v;
    return ratio * ratio;
}

double impedance(double nHPerCm, double pFPerCm)
{
    if (pFPerCm == 0.0)
        return 0.0;
    const double q = (nHPerCm * 1e-9) / (pFPerCm * 1e-12);
    // A negative quotient answers 0 instead of the NaN that sqrt would give.
    return q < 0.0 ? 0.0 : std::sqrt(q);
}

double phaseVelocity(double er)
{
    return er > 0.0 ? (SPEED_OF_LIGHT_CM_S / std::sqrt(er)) / SPEED_OF_LIGHT_CM_S : 0.0;
}
}  // namespace linesec

CLineSecPage::CLineSecPage() : CMyPropPage(IDD, 0)
{
    opts_.load();
    watch(IDC_Z0, z0_, &CLineSecPage::onZ0);
    watch(IDC_L, l_, &CLineSecPage::onLC);
    watch(IDC_C, c_, &CLineSecPage::onLC);
    watch(IDC_PHASE_VEL, phaseVel_, &CLineSecPage::onPhaseVel);
    watch(IDC_ER, er_, &CLineSecPage::onEr);
    onControl(IDC_DEFAULTS, BN_CLICKED, [this] {
        showAll(50.0, 1.0);
        setModified(TRUE);
    });
}

void CLineSecPage::watch(int id, CNumericEdit&, void (CLineSecPage::*recompute)())
{
    // A change by the page also marks it modified, which is why OnInitDialog clears the flag after
    // filling the edits.
    onControl(id, EN_CHANGE, [this, id] {
        setModified(TRUE);
        if (!pageWriting_)
            typedId_ = id;
    });
    onControl(id, EN_KILLFOCUS, [this, id, recompute] {
        // Leaving an untouched edit must not recompute, because the edits hold rounded values:
        // 1.667 and 0.667 would turn an impedance of 50 into about 49.99.
        if (typedId_ != id)
            return;
        typedId_ = 0;
        (this->*recompute)();
    });
}

void CLineSecPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_Z0, z0_);
    DDX_Control(dx, IDC_L, l_);
    DDX_Control(dx, IDC_C, c_);
    DDX_Control(dx, IDC_PHASE_VEL, phaseVel_);
    DDX_Control(dx, IDC_ER, er_);
}

void CLineSecPage::show(CNumericEdit& edit, double value)
{
    pageWriting_ = true;
    edit.setDouble(value, 3);
    pageWriting_ = false;
}

void CLineSecPage::showAll(double z0, double phaseVel)
{
    show(z0_, z0);
    show(l_, linesec::inductance(z0, phaseVel));
    show(c_, linesec::capacitance(z0, phaseVel));
    show(phaseVel_, phaseVel);
    show(er_, linesec::permittivity(phaseVel));
}

BOOL CLineSecPage::OnInitDialog()
{
    CMyPropPage::OnInitDialog();
    showAll(opts_.getZ0(), opts_.getPhaseVel());
    typedId_ = 0;
    // The flag is cleared after showAll, and once more by a posted message that is handled after
    // the current one.
    setModified(FALSE);
    postSetModified(FALSE);
    initialize(TRUE);
    return TRUE;
}

void CLineSecPage::onZ0()
{
    // The velocity is held fixed here, so the permittivity, which depends on it alone, needs no
    // update.
    const double z0 = z0_.getDouble();
    const double vel = phaseVel_.getDouble();
    show(l_, linesec::inductance(z0, vel));
    show(c_, linesec::capacitance(z0, vel));
}

void CLineSecPage::onLC()
{
    show(z0_, linesec::impedance(l_.getDouble(), c_.getDouble()));
}

void CLineSecPage::onEr()
{
    show(phaseVel_, linesec::phaseVelocity(er_.getDouble()));
}

void CLineSecPage::onPhaseVel()
{
    show(er_, linesec::permittivity(phaseVel_.getDouble()));
}

CWnd* CLineSecPage::validate()
{
    // An empty refusal text means the velocity is accepted; otherwise the returned control tells
    // the sheet where to put the focus.
    const std::string refusal = LINE_SEC_PHASE_VEL.refusal(phaseVel_.getDouble());
    if (refusal.empty())
        return nullptr;
    showPageWarning(this, refusal);
    return GetDlgItem(IDC_PHASE_VEL);
}

BOOL CLineSecPage::apply()
{
    // Inductance, capacitance and permittivity are not stored, as OnInitDialog derives them again
    // from these two values.
    opts_.setZ0(z0_.getDouble());
    opts_.setPhaseVel(phaseVel_.getDouble());
    return checkSaved(this, opts_.save(), opts_.getSection()) ? TRUE : FALSE;
}
