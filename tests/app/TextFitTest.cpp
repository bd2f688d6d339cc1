#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "AboutDlg.h"
#include "AppLook.h"
#include "BannerToolBar.h"
#include "DlgListFillProgress.h"
#include "DlgProgress.h"
#include "MainFrame.h"
#include "PregressStatus.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SourceWizard.h"

namespace {

// The application font for the test's lifetime: the desktop's default, or one and a half times
// as large.
class ScaledFont {
public:
    explicit ScaledFont(double scale) : m_Default(QApplication::font()) {
        QFont font = m_Default;
        font.setPointSizeF(m_Default.pointSizeF() * scale);
        QApplication::setFont(font);
    }
    ~ScaledFont() { QApplication::setFont(m_Default); }

private:
    QFont m_Default;
};

struct FontCase {
    double scale;
    const char* name;
};
const FontCase kFonts[] = {{1.0, "font-100"}, {1.5, "font-150"}};

// The size a text-bearing widget needs to show its whole text, or an invalid size for a widget
// that shows no text.
QSize NeededSize(const QWidget& widget, QString& text) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text = label->text();
        if (text.isEmpty()) return {};
        if (label->wordWrap())
            return {label->minimumSizeHint().width(), label->heightForWidth(label->width())};
        return label->sizeHint();
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(&widget);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return {};  // its text is only its tooltip
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        text = button->text();
        return text.isEmpty() ? QSize() : button->sizeHint();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        text = group->title();
        return QSize(group->minimumSizeHint().width(), 0);
    }
    return {};
}

// Every label, check box, radio button, button and group title of a window shows its whole
// text: its geometry holds what its text needs, and the window holds the widget.
void ExpectWholeTexts(QWidget& window, const QString& where) {
    int checked = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) continue;
        QString text;
        const QSize needed = NeededSize(*widget, text);
        if (!needed.isValid()) continue;
        ++checked;
        const std::string what = where.toStdString() + ": \"" + text.toStdString() + '"';
        EXPECT_GE(widget->width(), needed.width()) << what;
        EXPECT_GE(widget->height(), needed.height()) << what;
        const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << what;
        for (QWidget* parent = widget->parentWidget(); parent && parent != &window;
             parent = parent->parentWidget())
            EXPECT_TRUE(
                QRect(parent->mapTo(&window, QPoint(0, 0)), parent->size()).contains(inWindow))
                << what << " inside " << parent->metaObject()->className();
    }
    EXPECT_GT(checked, 0) << where.toStdString();
}

void ShowAndCheck(QWidget& window, const QString& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(10);
    ExpectWholeTexts(window, name);
    EXPECT_TRUE(SaveScreenshot(window, name));
}

class TextFitTest : public ::testing::TestWithParam<FontCase> {
protected:
    ScaledFont font{GetParam().scale};
    QString Name(const QString& what) const {
        return QStringLiteral("%1-%2").arg(what, QLatin1String(GetParam().name));
    }
};

TEST_P(TextFitTest, EveryWizardPageShowsItsWholeTexts) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    const std::pair<int, const char*> pages[] = {
        {CSourceWizard::kSourceSelectionPage, "wizard-source-selection"},
        {CSourceWizard::kDataFilePage, "wizard-data-file"},
        {CSourceWizard::kSqlLoginPage, "wizard-sql-login"},
    };
    for (const auto& [id, name] : pages) {
        // The wizard opens at the size it takes itself, as the program shows it.
        const std::unique_ptr<CSourceWizard> wizard = MakeSourceWizard(frame);
        wizard->setStartId(id);
        ShowAndCheck(*wizard, Name(name));
    }
}

TEST_P(TextFitTest, TheDialogsTheFirstWindowAndAMessageShowTheirWholeTexts) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    CPregressStatus::SetRecordsCount(1234567890);
    CPregressStatus::SetTableCount(123456);
    frame.OnTimer();
    ShowAndCheck(frame.GetProgressDlg(), Name("progress-dialog"));
    frame.GetProgressDlg().hide();
    CPregressStatus::SetRecordsCount(0);
    CPregressStatus::SetTableCount(0);
    ShowAndCheck(frame.GetListFillDlg(), Name("list-fill-dialog"));
    frame.GetListFillDlg().hide();
    CAboutDlg about(&frame);
    ShowAndCheck(about, Name("about-box"));

    // A message box as the desktop shows one, with one of the program's longest texts.
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Plivon for SharePoint Server"),
                        QStringLiteral("The desktop has no application to open \"%1\".")
                            .arg(QStringLiteral("/home/someone/Documents/Recovered SharePoint "
                                                "Reports/SharePointHtmlReport(12).html")),
                        QMessageBox::Ok, &frame);
    ShowAndCheck(message, Name("message-box"));

    frame.resize(1000, 700);
    ShowAndCheck(frame, Name("main-window"));
}

// Shrunk as far as it goes, each wizard page still shows its whole texts: the first page as the
// wizard opens, the others as the user reaches them.
TEST_P(TextFitTest, EveryWizardPageShowsItsWholeTextsAtItsLeastSize) {
    CScriptedDesktop desktop;
    CMainFrame frame;
    const std::unique_ptr<CSourceWizard> wizard = MakeSourceWizard(frame);
    wizard->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    const auto shrinkAndCheck = [&](const char* name) {
        wizard->resize(1, 1);
        QTest::qWait(10);
        EXPECT_GT(wizard->width(), 1);
        ShowAndCheck(*wizard, Name(name));
    };
    const auto press = [&](QWizard::WizardButton button) {
        QTest::mouseClick(wizard->button(button), Qt::LeftButton);
    };
    shrinkAndCheck("wizard-source-selection-least");
    press(QWizard::NextButton);
    ASSERT_EQ(wizard->currentId(), CSourceWizard::kDataFilePage);
    shrinkAndCheck("wizard-data-file-least");
    press(QWizard::BackButton);
    wizard->currentPage()->findChild<QRadioButton*>("liveSqlOption")->setChecked(true);
    press(QWizard::NextButton);
    ASSERT_EQ(wizard->currentId(), CSourceWizard::kSqlLoginPage);
    shrinkAndCheck("wizard-sql-login-least");
    press(QWizard::BackButton);
    shrinkAndCheck("wizard-source-selection-least-again");
}

// Where the title begins in the banner's picture: the first column with a white pixel (the
// picture is a light-to-dark gradient with the title in white).
int BannerTitleLeft() {
    const QImage picture(QStringLiteral(":/images/banner-right.png"));
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (QColor white = picture.pixelColor(x, y);
                white.red() >= 250 && white.green() >= 250 && white.blue() >= 250)
                return x;
    return -1;
}

// The main window shrunk as far as it goes, in a look with the banner and in one without:
// its texts stay whole, and the banner's title stays clear of the toolbar's buttons.
TEST_P(TextFitTest, TheMainWindowAtItsLeastSizeShowsItsWholeTextsAndTheBannersTitle) {
    const int titleLeft = BannerTitleLeft();
    ASSERT_GT(titleLeft, 0);
    CScriptedDesktop desktop;
    CMainFrame frame([](CMainFrame&) { return CSourceChoice{}; });
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    for (const unsigned look : {215u, 211u}) {
        SCOPED_TRACE(look);
        frame.OnApplicationLook(look);
        // The window's least size follows its bars' once their change has been laid out.
        QTest::qWait(10);
        frame.resize(1, 1);
        QTest::qWait(10);
        CBannerToolBar& toolBar = frame.GetToolBar();
        EXPECT_GT(frame.width(), 1);
        if (toolBar.IsBannerShown()) {
            const CBannerPlacement banner = PlaceBanner(toolBar.width(), toolBar.height());
            ASSERT_TRUE(banner.picture.isValid()) << "toolbar width " << toolBar.width();
            EXPECT_GT(banner.picture.left() + titleLeft, toolBar.childrenRect().right())
                << "toolbar width " << toolBar.width();
        }
        ShowAndCheck(frame, Name(QStringLiteral("main-window-least-%1").arg(look)));
    }
    frame.OnApplicationLook(kDefaultLook);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextFitTest, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name).substr(5); });

}  // namespace
