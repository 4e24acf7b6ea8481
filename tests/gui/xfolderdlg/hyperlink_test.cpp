// The hyperlink control on a dialog's static: its colours and underline by mode and state, the
// hand cursor and tooltip, clicks that open (or fail to open) the target through the link opener,
// the parent's notification with the registered message, and the registered message ids.

#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/LinkOpener.h"
#include "support/LinkOpenerHook.h"
#include "qtx2gui/platform/window/RegisteredMessage.h"
#include "qtx2gui/source/xfolderdlg/CXHyperLink.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace {

// IDC_LINK is also the WPARAM the tests expect in the parent's click message.
const UINT IDD_LINK_HOST = 9602;
const int IDC_LINK = 200;
const int IDC_PLAIN = 201;

// The look of a styled static as its label shows it: the text colour, underline, hand cursor and tooltip.
COLORREF textColor(const CStyledStatic& s)
{
    // Without a widget the result is 0, which equals RGB(0, 0, 0), so a check for black could not
    // tell an unattached static from a black one.
    if (const QWidget* w = s.widget()) {
        const QColor c = w->palette().color(QPalette::WindowText);
        return RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
                   static_cast<unsigned>(c.blue()));
    }
    return 0;
}
bool isUnderlined(const CStyledStatic& s)
{
    return s.widget() != nullptr && s.widget()->font().underline();
}
bool hasHandCursor(const CStyledStatic& s)
{
    // QWidget::cursor() falls back to the parent's cursor when none was set, so WA_SetCursor is
    // tested too: only a cursor set on the label itself counts.
    return s.widget() != nullptr && s.widget()->testAttribute(Qt::WA_SetCursor) &&
           s.widget()->cursor().shape() == Qt::PointingHandCursor;
}
std::string toolTip(const CStyledStatic& s)
{
    return s.widget() != nullptr ? s.widget()->toolTip().toStdString() : std::string();
}

// Fills the dialog with two labels owned by it through Qt parenting. Each carries its control id
// in kCtrlIdProperty, the same ids the tests later pass to SubclassDlgItem.
void buildLinkHost(QWidget* d)
{
    d->setWindowTitle(QStringLiteral("Links"));
    d->resize(260, 60);
    auto* label = new QLabel(QStringLiteral("Marn instruments"), d);
    label->setGeometry(10, 10, 200, 20);
    label->setProperty(kCtrlIdProperty, IDC_LINK);
    auto* plain = new QLabel(QStringLiteral("plain"), d);
    plain->setGeometry(10, 34, 100, 20);
    plain->setProperty(kCtrlIdProperty, IDC_PLAIN);
}

// Records the link clicks its links report.
class LinkHost : public CDialog {
public:
    LinkHost() : CDialog(IDD_LINK_HOST)
    {
        // Has to come before Create, which is given only the id. Every fixture registers the same
        // id with the same builder again.
        RegisterDialogTemplate(IDD_LINK_HOST, &buildLinkHost);
        onMessage(WM_XHYPERLINK_CLICKED, [this](WPARAM w, LPARAM l) {
            clicks.emplace_back(w, l);
            return 0;
        });
        // Counts the plain static's own click notification, which is a separate route from the
        // registered message logged in clicks.
        onControl(IDC_PLAIN, STN_CLICKED, [this] { ++staticClicks; });
    }
    int staticClicks = 0;
    std::vector<std::pair<WPARAM, LPARAM>> clicks;
};

class HyperLinkTest : public testing::Test {
protected:
    // The order matters: the hook is in place before any click, and the dialog exists before the
    // link attaches to its label. The URL is set while the link has no widget, so the tooltip
    // check also covers a target given before attaching.
    HyperLinkTest()
    {
        // Stands in for the real opener, so no browser starts. It logs the request and answers
        // with openResult, which lets a test choose between success and failure.
        previous_ = setLinkOpenerHook([this](const std::string& target, bool newWindow) {
            opened.emplace_back(target, newWindow);
            return openResult;
        });
        host.Create(IDD_LINK_HOST);
        link.setURL("https://example.com/qtx");
        link.SubclassDlgItem(IDC_LINK, &host);
    }
    // The hook's lambda captures this fixture, so the earlier hook must be back before the object
    // is gone.
    ~HyperLinkTest() override { setLinkOpenerHook(previous_); }

    // Sends the event straight to the label. sendEvent returns after it is handled, so colours can
    // be checked on the next line without a real pointer or an event loop.
    void hover(bool enter)
    {
        QEvent e(enter ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(link.widget(), &e);
    }
    // A full left click: press, then release at the same point. (3, 3) lies inside both labels,
    // and the release reports no button held, as Qt does once the last one is up.
    static void mouseClick(QWidget* w)
    {
        const QPointF at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
    void mouseClick() { mouseClick(link.widget()); }

    LinkHost host;
    // Declared after host, so it is destroyed first, before the dialog whose label it is attached
    // to.
    CXHyperLink link;
    std::vector<std::pair<std::string, bool>> opened;
    bool openResult = true;

private:
    LinkOpenerHook previous_;
};

TEST_F(HyperLinkTest, ColoursAndUnderlineFollowModeAndState)
{
    EXPECT_EQ(link.GetWindowText(), "Marn instruments");
    EXPECT_TRUE(hasHandCursor(link));
    EXPECT_EQ(toolTip(link), "https://example.com/qtx");

    struct Case {
        int mode;
        bool underlinedIdle;
        bool underlinedHover;
    };
    // Mode -1 underlines only under the pointer, 1 underlines in both states and 0 in neither. The
    // colour follows the hover state alone, whatever the mode. Each pass ends with the pointer
    // gone, so the next mode starts from the idle look.
    for (const Case& c : {Case{-1, false, true}, Case{1, true, true}, Case{0, false, false}}) {
        link.setUnderlineMode(c.mode);
        EXPECT_EQ(textColor(link), CXHyperLink::DEFAULT_LINK_COLOR) << c.mode;
        EXPECT_EQ(isUnderlined(link), c.underlinedIdle) << c.mode;
        hover(true);
        EXPECT_EQ(textColor(link), CXHyperLink::DEFAULT_HOVER_COLOR) << c.mode;
        EXPECT_EQ(isUnderlined(link), c.underlinedHover) << c.mode;
        hover(false);
        EXPECT_EQ(textColor(link), CXHyperLink::DEFAULT_LINK_COLOR) << c.mode;
        EXPECT_EQ(isUnderlined(link), c.underlinedIdle) << c.mode;
    }
    link.setUnderlineMode(-1);
    link.setVisited(true);
    EXPECT_EQ(textColor(link), CXHyperLink::DEFAULT_VISITED_COLOR);
    hover(true);
    saveReview(host, "hyperlink");
    EXPECT_EQ(textColor(link), CXHyperLink::DEFAULT_HOVER_COLOR) << "hover wins over visited";
}

TEST_F(HyperLinkTest, AClickOpensTheTargetAndMarksItVisited)
{
    BeepRecorder beeps;
    // Notification has to be asked for; the failed-open test leaves it off and expects no message
    // at the host.
    link.setNotifyParent(true);
    mouseClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(std::string("https://example.com/qtx"), false));
    EXPECT_TRUE(link.getVisited());
    EXPECT_EQ(textColor(link), CXHyperLink::DEFAULT_VISITED_COLOR);
    EXPECT_TRUE(beeps.beeps.empty());
    // The message carries the link's control id as WPARAM and 0 as LPARAM.
    EXPECT_EQ(host.clicks, (std::vector<std::pair<WPARAM, LPARAM>>{{IDC_LINK, 0}}));

    link.setNewWindow(true);
    // The link is already visited here, and a further click still opens it.
    link.click();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[1].second) << "asked for a new window";
}

TEST_F(HyperLinkTest, AFailedOpenBeepsAndLeavesItUnvisited)
{
    BeepRecorder beeps;
    openResult = false;
    link.click();
    EXPECT_FALSE(link.getVisited());
    EXPECT_EQ(beeps.beeps, (std::vector<UINT>{MB_ICONEXCLAMATION}));
    EXPECT_TRUE(host.clicks.empty()) << "the parent is told only when asked to";

    // The hook would now report success, so the second beep can only come from the empty target.
    // The count of opened stays at the 1 left by the first click.
    link.setURL("");
    openResult = true;
    link.click();
    EXPECT_EQ(opened.size(), 1u) << "an empty target is not opened";
    EXPECT_EQ(beeps.beeps.size(), 2u);
}

// With opening switched off the hook is not called, yet the rest of a successful click still
// happens: the visited mark, the parent's message and no beep.
TEST_F(HyperLinkTest, WithoutOpenOnClickAClickCountsAsSuccess)
{
    BeepRecorder beeps;
    link.setOpenOnClick(false);
    link.setNotifyParent(true);
    link.click();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(link.getVisited());
    EXPECT_TRUE(beeps.beeps.empty());
    EXPECT_EQ(host.clicks, (std::vector<std::pair<WPARAM, LPARAM>>{{IDC_LINK, 0}}));
}

TEST_F(HyperLinkTest, AStyledStaticNotifiesItsClicksWhenAsked)
{
    CStyledStatic plain;
    plain.SubclassDlgItem(IDC_PLAIN, &host);
    mouseClick(plain.widget());
    EXPECT_EQ(host.staticClicks, 0) << "without the notify style";
    // Takes effect on a static that is already attached; the same click that was ignored before
    // now reaches the host's STN_CLICKED handler.
    plain.setNotify(true);
    mouseClick(plain.widget());
    EXPECT_EQ(host.staticClicks, 1);
    plain.setTextColor(RGB(1, 2, 3));
    plain.setUnderline(true);
    plain.setHandCursor(true);
    plain.setToolTip("tip");
    EXPECT_EQ(textColor(plain), RGB(1, 2, 3));
    EXPECT_TRUE(isUnderlined(plain));
    EXPECT_TRUE(hasHandCursor(plain));
    EXPECT_EQ(toolTip(plain), "tip");
}

TEST(HyperLinkMessages, RegisteredMessagesAreOneIdPerName)
{
    const UINT first = RegisterWindowMessage("QTX test message one");
    const UINT second = RegisterWindowMessage("QTX test message two");
    // Registered messages start at 0xC000, above the ranges for system and private window
    // messages, so they cannot collide with those. An empty name gets 0 instead of an id.
    EXPECT_GE(first, 0xC000u);
    EXPECT_NE(first, second);
    EXPECT_EQ(RegisterWindowMessage("QTX test message one"), first);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    // The id is a value obtained at run time, not a constant. Registering the name again must give
    // the same number, or sender and receiver would miss each other.
    EXPECT_EQ(RegisterWindowMessage("WM_XHYPERLINK_CLICKED"), WM_XHYPERLINK_CLICKED);
    EXPECT_GE(WM_XHYPERLINK_CLICKED, 0xC000u) << "registered during static initialisation";
}

}  // namespace
