#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTreeView>
#include <cmath>

#include "AppLook.h"
#include "LoadedWindow.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SourceWizard.h"
#include "WembaDockView.h"

namespace {

// The relative luminance and contrast ratio of the Web Content Accessibility Guidelines.
double Luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kLeastContrast = 4.5;
const unsigned kLooks[] = {210, 211, 212, 213, 214, 215, 216, 217, 218};

// Each text colour of a palette against the background it is drawn on.
TEST(LookContrastTest, EveryLooksTextAndLinkColoursStandOutFromTheirBackgrounds) {
    struct Pair {
        QPalette::ColorRole text;
        QPalette::ColorRole background;
        const char* name;
    };
    const Pair pairs[] = {
        {QPalette::WindowText, QPalette::Window, "window text"},
        {QPalette::Text, QPalette::Base, "text"},
        {QPalette::Text, QPalette::AlternateBase, "text in the sorted column"},
        {QPalette::ButtonText, QPalette::Button, "button text"},
        {QPalette::HighlightedText, QPalette::Highlight, "selected text"},
        {QPalette::Link, QPalette::Base, "link"},
        {QPalette::Link, QPalette::AlternateBase, "link in the sorted column"},
        {QPalette::LinkVisited, QPalette::Base, "visited link"},
        {QPalette::ToolTipText, QPalette::ToolTipBase, "tooltip"},
    };
    for (const unsigned look : kLooks) {
        const QPalette palette = AppLookStyle(look, kDefaultLook).palette;
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            for (const Pair& pair : pairs)
                EXPECT_GE(Contrast(palette.color(group, pair.text),
                                   palette.color(group, pair.background)),
                          kLeastContrast)
                    << "look " << look << ", " << pair.name;
    }
}

// The wizard's white pages keep dark texts and their blue instruction and help link in every
// look, and the "Document List" links stand out from the grid.
TEST(LookContrastTest, TheWizardPagesAndTheDocumentListLinksAreReadableInEveryLook) {
    CScriptedDesktop desktop;
    LoadedWindow window;
    CMainFrame& frame = window.Frame();
    frame.resize(1000, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    CDocumentGridModel& grid = frame.GetDocumentListPane().Grid();
    grid.Flush();
    ASSERT_GT(grid.rowCount(), 0);
    const QModelIndex link = grid.index(0, 1);
    ASSERT_TRUE(grid.IsLink(link));
    QTreeView& view = frame.GetDocumentListPane().GridView();

    for (const unsigned look : kLooks) {
        SCOPED_TRACE(look);
        frame.OnApplicationLook(look);
        // The widgets take the new palette when its change event reaches them.
        QTest::qWait(10);
        const QColor linkColour = link.data(Qt::ForegroundRole).value<QBrush>().color();
        const QPalette gridPalette = view.viewport()->palette();
        EXPECT_GE(Contrast(linkColour, gridPalette.color(QPalette::Base)), kLeastContrast);
        EXPECT_GE(Contrast(linkColour, gridPalette.color(QPalette::AlternateBase)), kLeastContrast);
        EXPECT_TRUE(SaveScreenshot(frame, QStringLiteral("look-%1-document-list").arg(look)));

        const std::unique_ptr<CSourceWizard> wizard = MakeSourceWizard(frame);
        for (const int id : wizard->pageIds()) {
            QWizardPage& page = *wizard->page(id);
            const QColor background = page.palette().color(QPalette::Window);
            for (QWidget* text : page.findChildren<QWidget*>()) {
                if (!qobject_cast<QLabel*>(text) && !qobject_cast<QAbstractButton*>(text)) continue;
                // Disabled texts are meant to recede.
                const QColor foreground =
                    text->palette().color(QPalette::Active, text->foregroundRole());
                EXPECT_GE(Contrast(foreground, background), kLeastContrast)
                    << "page " << id << ", " << text->objectName().toStdString();
            }
        }
        if (look == 216) {
            wizard->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
            EXPECT_TRUE(SaveScreenshot(*wizard, QStringLiteral("look-216-source-wizard")));
        }
    }
    frame.OnApplicationLook(kDefaultLook);
}

}  // namespace
