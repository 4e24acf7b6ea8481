// The gain control window against the stand-in host through the connection manager: what it
// shows of the receiver's attenuators, what Apply and Ok write, read-only mode, a closed link,
// the host's refusal, and the overload question.

#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include "support/ReachabilityCheck.h"
#include "marncomm/source/MCTypes.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/pagesdialogs/CGainCtrlDialog.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "qtx2host/lib/StandInHost.h"

#include <QComboBox>

namespace {

// The fields are ints although the receiver's setters take uint8_t, so that they print as numbers
// and not as characters. isAuto holds 0 or 1, which lets the defaulted comparison match whole
// records.
struct Attn {
    int isAuto, voltage, current, delay;
    bool operator==(const Attn&) const = default;
};
// GoogleTest finds this operator by the type's namespace and uses it to show both records when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Attn& a)
{
    return os << "{auto " << a.isAuto << ", V " << a.voltage << ", I " << a.current << ", delay " << a.delay
              << "}";
}

// The main frame's place for the posts of the connection (dropped).
class NullTarget : public NotifyTarget {
public:
    void postMessage(UINT, WPARAM, LPARAM) override {}
};

// The manager and the notifier are shared by the whole process, so TearDown must undo what SetUp
// and the tests set on them. The members are public because the case tables reach them through a
// GainCtrlDlgTest reference from inside a derived test class, which protected access would not
// allow.
class GainCtrlDlgTest : public ToolDialogTest {
public:
    void SetUp() override
    {
        // Replaces the real check with one that returns 0 for any address, so the connection does
        // not depend on how the test machine's network answers.
        setReachabilityCheck([](const char*) { return 0; });
        StandInHostOptions opts;
        // Port 0 lets the system pick a free port. The real number is known once the host has
        // started, so connectSocket asks host_->port() for it.
        opts.port = 0;
        host_ = std::make_unique<StandInHost>(opts);
        host_->start();
        host_->useManualClock();
        // Set before connecting, so that posts made by the connection already have a target that
        // drops them.
        getNotifier().setTarget(&frame_);
        mngr()->setMessageSink([](const std::string&) {});
        mngr()->connectSocket("127.0.0.1", host_->port());
        ASSERT_TRUE(mngr()->isConnected());
        ASSERT_TRUE(dlg_.create(nullptr));
    }
    void TearDown() override
    {
        dlg_.DestroyWindow();
        mngr()->setReadOnlyMode(false);
        // Clears the overload that one test builds up. The status lives in the shared manager, and
        // a leftover overload would make a later test's write ask a question.
        mngr()->getADCStatus()->reset();
        mngr()->disconnect();
        mngr()->setMessageSink(nullptr);
        // frame_ is a member of the fixture, so the notifier must let go of it before the fixture
        // is destroyed. This comes after the disconnect, while posts still had a target.
        getNotifier().setTarget(nullptr);
        host_->stop();
        setReachabilityCheck(nullptr);
    }
    static QTXMngr* mngr() { return QTXMngr::getInstance(); }

    void setReceiver(const Attn& a)
    {
        // Writes straight into the host's state under its lock. No packet is sent, so
        // commandsReceived does not change.
        std::lock_guard<CriticalSection> lock(host_->state().lock());
        AttnCfgObj& cfg = host_->state().instrument().attnCfg();
        cfg.setAuto(static_cast<uint8_t>(a.isAuto));
        cfg.setVoltage(static_cast<uint8_t>(a.voltage));
        cfg.setCurrent(static_cast<uint8_t>(a.current));
        cfg.setResetDelay(static_cast<uint8_t>(a.delay));
    }
    Attn receiver()
    {
        // The lock is held while the values are copied into the result, so the four belong to the
        // same moment.
        std::lock_guard<CriticalSection> lock(host_->state().lock());
        const AttnCfgObj& cfg = host_->state().instrument().attnCfg();
        return {cfg.isAuto() ? 1 : 0, cfg.getVoltage(), cfg.getCurrent(), cfg.getResetDelay()};
    }
    int commandsReceived()
    {
        int n = 0;
        // A packet counts when it has at least 10 bytes and its third byte is the command type.
        // The length is tested first, so a short packet is never indexed. The conditional applies
        // to the whole && expression, which adds 1 or 0 per packet.
        for (const HostPacketRecord& r : host_->received())
            n += r.bytes.size() >= 10 && r.bytes[2] == e_mcpktCommand ? 1 : 0;
        return n;
    }
    // Mode > Gain Ctrl...: the receiver's configuration into the window, then shown.
    void openWindow()
    {
        // The window shows its own record, so the record is filled from the receiver before the
        // window is shown. A test that changes the receiver has to do so before calling this.
        mngr()->getAttnCfg(dlg_.getAttnCfg());
        dlg_.ShowWindow(SW_SHOW);
        pumpEvents();
    }
    std::string shown(int id)
    {
        auto* box = qobject_cast<QComboBox*>(item(dlg_, id));
        // An index below 0 means that no entry is selected, which gives an empty text.
        return box->currentIndex() >= 0 ? box->currentText().toStdString() : "";
    }
    void choose(int id, const std::string& entry)
    {
        auto* box = qobject_cast<QComboBox*>(item(dlg_, id));
        const int index = box->findText(QString::fromStdString(entry));
        // A failed ASSERT leaves choose alone, not the test that called it, so the checks after
        // the call still run.
        ASSERT_GE(index, 0) << entry;
        box->setCurrentIndex(index);
    }
    bool enabled(int id) { return dlg_.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    std::unique_ptr<StandInHost> host_;
    NullTarget frame_;
    CGainCtrlDialog dlg_;
};

TEST_F(GainCtrlDlgTest, ShowsTheReceiversAttenuators)
{
    setReceiver({0, 18, 30, 40});
    openWindow();
    EXPECT_EQ(shown(CGainCtrlDialog::IDC_VOLTAGE), "18");
    EXPECT_EQ(shown(CGainCtrlDialog::IDC_CURRENT), "30");
    EXPECT_EQ(shown(CGainCtrlDialog::IDC_RESET_DELAY), "40") << "the receiver's delay, not 10";
    EXPECT_TRUE(dlg_.IsDlgButtonChecked(CGainCtrlDialog::IDC_MANUAL) == BST_CHECKED);
    EXPECT_TRUE(enabled(CGainCtrlDialog::IDC_VOLTAGE));
    saveReview(dlg_, "gain-control");

    // Voltage is the sole change, so the write must carry the other shown values along: {0, 18,
    // 30, 40} becomes {0, 24, 30, 40}.
    choose(CGainCtrlDialog::IDC_VOLTAGE, "24");
    click(dlg_, CGainCtrlDialog::IDC_APPLY);
    EXPECT_EQ(receiver(), (Attn{0, 24, 30, 40})) << "changing an attenuation keeps the reset delay";
    EXPECT_TRUE(dlg_.IsWindowVisible());
}

TEST_F(GainCtrlDlgTest, WhatApplyAndOkWrite)
{
    struct Case {
        const char* name;
        Attn before;
        std::function<void(GainCtrlDlgTest&)> act;
        int button;
        Attn after;
    };
    // In the first case gain is automatic, so the 24 chosen for voltage is ignored and 12 is
    // written for both attenuators. In the third, Manual is switched on and current set to 0,
    // while voltage keeps the 12 it had. The delay is changed in the second case alone, and the
    // others must leave it at 10.
    const Case cases[] = {
        {"automatic gain sends 12 and 12",
         {1, 6, 6, 10},
         [](GainCtrlDlgTest& t) { t.choose(CGainCtrlDialog::IDC_VOLTAGE, "24"); },
         CGainCtrlDialog::IDC_APPLY,
         {1, 12, 12, 10}},
        {"reset delay 100",
         {0, 6, 6, 10},
         [](GainCtrlDlgTest& t) {
             t.choose(CGainCtrlDialog::IDC_VOLTAGE, "18");
             t.choose(CGainCtrlDialog::IDC_RESET_DELAY, "100");
         },
         CGainCtrlDialog::IDC_OK,
         {0, 18, 6, 100}},
        {"manual gain switched on",
         {1, 12, 12, 10},
         [](GainCtrlDlgTest& t) {
             click(t.dlg_, CGainCtrlDialog::IDC_MANUAL);
             t.choose(CGainCtrlDialog::IDC_CURRENT, "0");
         },
         CGainCtrlDialog::IDC_OK,
         {0, 12, 0, 10}},
    };
    for (const Case& c : cases) {
        setReceiver(c.before);
        openWindow();
        c.act(*this);
        click(dlg_, c.button);
        EXPECT_EQ(receiver(), c.after) << c.name;
        // Apply leaves the window open and Ok hides it. The window is hidden after each case in
        // any event, so that the next openWindow shows it afresh.
        EXPECT_EQ(dlg_.IsWindowVisible() != FALSE, c.button == CGainCtrlDialog::IDC_APPLY) << c.name;
        dlg_.ShowWindow(SW_HIDE);
    }
}

TEST_F(GainCtrlDlgTest, ReadOnlyModeLeavesOnlyOkCancelAndTheDelay)
{
    setReceiver({0, 6, 6, 10});
    // Set before the window opens, since the disabled controls are checked right after opening.
    mngr()->setReadOnlyMode(true);
    openWindow();
    EXPECT_FALSE(enabled(CGainCtrlDialog::IDC_APPLY));
    EXPECT_FALSE(enabled(CGainCtrlDialog::IDC_MANUAL));
    EXPECT_FALSE(enabled(CGainCtrlDialog::IDC_VOLTAGE));
    EXPECT_FALSE(enabled(CGainCtrlDialog::IDC_CURRENT));
    EXPECT_TRUE(enabled(CGainCtrlDialog::IDC_OK));
    EXPECT_TRUE(enabled(CGainCtrlDialog::IDC_CANCEL));
    EXPECT_TRUE(enabled(CGainCtrlDialog::IDC_RESET_DELAY));
    // The count is compared before and after Ok. Comparing the receiver's values alone would not
    // notice a command that wrote the same values again.
    const int before = commandsReceived();
    choose(CGainCtrlDialog::IDC_RESET_DELAY, "100");
    click(dlg_, CGainCtrlDialog::IDC_OK);
    EXPECT_EQ(commandsReceived(), before) << "Ok sends nothing";
    EXPECT_FALSE(dlg_.IsWindowVisible());
    EXPECT_EQ(receiver(), (Attn{0, 6, 6, 10}));
}

TEST_F(GainCtrlDlgTest, FailuresToWriteAreShown)
{
    MessageBoxRecorder boxes;
    setReceiver({0, 6, 6, 10});
    openWindow();
    // Makes the host refuse the next command with code 9. The message must start with the fixed
    // text and hold that code somewhere after it; rfind with position 0 matches at the start of
    // the text alone.
    host_->nakNext(9);
    choose(CGainCtrlDialog::IDC_VOLTAGE, "12");
    click(dlg_, CGainCtrlDialog::IDC_APPLY);
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text.rfind("Unable to write new attenuator settings!\n", 0), 0u)
        << boxes.requests[0].text;
    EXPECT_NE(boxes.requests[0].text.find("9"), std::string::npos) << "the host's code";
    EXPECT_EQ(receiver(), (Attn{0, 6, 6, 10}));

    // With the link closed there is no answer from the host, so the message is the bare sentence
    // without a code or a line break.
    mngr()->disconnect();
    choose(CGainCtrlDialog::IDC_VOLTAGE, "30");
    click(dlg_, CGainCtrlDialog::IDC_APPLY);
    ASSERT_EQ(boxes.requests.size(), 2u);
    EXPECT_EQ(boxes.requests[1].text, "Unable to write new attenuator settings!");
    // The window's record takes the chosen values before the write is tried, so it holds 30
    // although nothing reached the receiver.
    EXPECT_EQ(dlg_.getAttnCfg().getVoltage(), 30) << "the window's record keeps the values";
}

TEST_F(GainCtrlDlgTest, AnOverloadAsksBeforeLessThan30dB)
{
    const uint32_t both = ADCStatus::VOLTAGE_OVERLOAD | ADCStatus::CURRENT_OVERLOAD;
    // The loop runs THRESHOLD + 2 times with both overload bits set, which takes both counts past
    // the threshold. The two ASSERTs below confirm it, since the question would not appear
    // otherwise.
    for (int i = 0; i <= ADCStatus::THRESHOLD + 1; ++i)
        mngr()->getADCStatus()->update(&both);
    ASSERT_TRUE(mngr()->getADCStatus()->isVoltageOverload());
    ASSERT_TRUE(mngr()->getADCStatus()->isCurrentOverload());
    const std::string tail =
        " overload condition detected.\r\nApplying less than 30 dB of attenuation may damage the system."
        "Do you wish to continue?";
    struct Case {
        const char* voltage;
        const char* current;
        std::string question;
    };
    // The question names the overloaded attenuators set below 30 dB. 30 itself is not below the
    // limit, so {30, 18} asks about current alone and {12, 30} about voltage alone.
    const Case cases[] = {
        {"12", "18", "Voltage and current" + tail},
        {"30", "18", "Current" + tail},
        {"12", "30", "Voltage" + tail},
    };
    for (const Case& c : cases) {
        setReceiver({0, 6, 6, 10});
        openWindow();
        MessageBoxRecorder boxes;
        boxes.answers = {IDNO};
        // Taken after the window has opened, so commands sent by loading the configuration are not
        // counted against Ok.
        const int before = commandsReceived();
        choose(CGainCtrlDialog::IDC_VOLTAGE, c.voltage);
        choose(CGainCtrlDialog::IDC_CURRENT, c.current);
        click(dlg_, CGainCtrlDialog::IDC_OK);
        ASSERT_EQ(boxes.requests.size(), 1u) << c.question;
        EXPECT_EQ(boxes.requests[0].text, c.question);
        EXPECT_EQ(boxes.requests[0].type, MB_YESNO | MB_ICONWARNING);
        EXPECT_EQ(commandsReceived(), before) << "No sends nothing";
        EXPECT_FALSE(dlg_.IsWindowVisible()) << "Ok hides the window after No too";
    }
    // The overload is still in force and the receiver still has {0, 6, 6, 10}, as No wrote
    // nothing. Voltage 12 is again below 30 dB, so the question is asked, and after Yes the value
    // must reach the host.
    MessageBoxRecorder yes;
    yes.answers = {IDYES};
    openWindow();
    choose(CGainCtrlDialog::IDC_VOLTAGE, "12");
    click(dlg_, CGainCtrlDialog::IDC_APPLY);
    EXPECT_EQ(receiver().voltage, 12);
}

}  // namespace
