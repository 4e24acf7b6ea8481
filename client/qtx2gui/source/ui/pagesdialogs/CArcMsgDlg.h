#pragma once

#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"

// The transient-detected window "QTX2 - Transient Detected" (template 196): modeless, created with the
// main frame and shown when a transient is reported. "Do not display this message again." silences it
// until the next acquisition starts and switches the pop-up off in "ArcCfg".
class CArcMsgDlg : public CMsgBoxDlg {
public:
    static constexpr UINT IDD_ARC = 196;
    static constexpr int IDC_DONT_SHOW = 1288;
    static constexpr const char* CAPTION = "QTX2 - Transient Detected";

    explicit CArcMsgDlg(CWnd* parent = nullptr);

    // Whether the owner may show the window.
    bool isShowEnabled() const { return showEnabled_ != 0; }
    // Reads "ArcCfg" into the window's configuration.
    void loadArcCfg();
    GUIArcCfgObj* getArcCfg() { return &arcCfg_; }
    // Show flag and allow flag set, the box unchecked (an acquisition starts).
    void resetDontShow();
    // The box is offered; at once when the window is visible.
    void enableDontShow();
    // The text, the window growing (and shrinking back to its template's size) so that all of it shows: what
    // became of a record names folders, files and their faults, longer than the template's lines hold. A name
    // wider than the text field widens the window, within the screen; a name wider than that wraps.
    using CMsgBoxDlg::setText;
    void setText(const char* text) override;
    // The text as it was given (without the places where a long name may wrap).
    void getText(std::string& text) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void showDontShowBox();
    void fitText();

    int showEnabled_ = 1;
    int allowDontShow_ = 0;
    GUIArcCfgObj arcCfg_;
    std::string text_;
    // The template's places of the text field, the box and OK and the window's size: the least they are given.
    struct Layout {
        int textX = 0, textY = 0, textWidth = 0, textHeight = 0;
        int boxY = 0, okX = 0, okY = 0, okWidth = 0;
        int width = 0, height = 0;
    };
    Layout template_;
};
