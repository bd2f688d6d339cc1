#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeView>
#include <cmath>
#include <optional>

#include "AppLook.h"
#include "ColourContrast.h"
#include "DlgSqlServerSelectionPage.h"
#include "LoadedWindow.h"
#include "QtTreeCtrl.h"
#include "Screenshot.h"
#include "ScriptedDesktop.h"
#include "SourceWizard.h"
#include "TextUtil.h"
#include "WembaDockView.h"

namespace {

constexpr double kLeastContrast = 4.5;
// The parts of controls that show their state: check boxes, expand arrows, tree lines.
constexpr double kLeastPartContrast = 3.0;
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

// The strongest contrast that a pixel of the area has against the background colour: a part
// is seen when its outline, however thin, stands out.
double StrongestContrast(const QImage& image, const QRect& area, const QColor& background) {
    double strongest = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, Contrast(image.pixelColor(x, y), background));
    return strongest;
}

// The contrast of a check box's or radio button's indicator (its style's sub-element) on the
// page it stands on against the page just left of it.
double IndicatorContrast(QWidget& page, QAbstractButton& button, QStyle::SubElement indicator) {
    QStyleOptionButton option;
    option.initFrom(&button);
    const QRect rect = button.style()->subElementRect(indicator, &option, &button);
    const QImage picture = page.grab().toImage();
    const QRect part = rect.translated(button.mapTo(&page, QPoint()));
    return StrongestContrast(picture, part, picture.pixelColor(part.left() - 2, part.center().y()));
}

// The faintest of the pixels that the style drew on the background in the area (none where it
// drew nothing): tree lines are drawn in one colour, dotted or whole.
std::optional<double> FaintestDrawnContrast(const QImage& image, const QRect& area,
                                            const QColor& background) {
    std::optional<double> faintest;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.rgb() == background.rgb()) continue;
            const double contrast = Contrast(pixel, background);
            faintest = std::min(faintest.value_or(contrast), contrast);
        }
    return faintest;
}

// An unticked box, the arrow of a closed and of an open folder and the lines beside a leaf,
// measured on the tree as each look paints it, against the tree's own background beside them.
TEST(LookContrastTest, TheTreesCheckBoxesArrowsAndLinesStandOutInEveryLook) {
    CScriptedDesktop desktop;
    LoadedWindow window;
    CMainFrame& frame = window.Frame();
    frame.resize(1000, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    window.LoadDataFile(SamplePath("sharepoint-sample-2008.mdf"), true);
    CQtTreeCtrl& tree = frame.GetTreeCtrl();
    const HTREEITEM open = window.Find({u"SharePoint", u"Shared Documents", u"Archive"});
    const HTREEITEM leaf = window.Find({u"SharePoint", u"Shared Documents", u"Archive", u"2007"});
    const HTREEITEM closed =
        window.Find({u"SharePoint", u"projects", u"Shared Documents", u"Alpha"});
    ASSERT_TRUE(open && closed && leaf);
    ASSERT_EQ(tree.GetChildItem(leaf), nullptr);
    tree.collapseAll();
    tree.EnsureVisible(leaf);
    tree.EnsureVisible(closed);
    tree.setCurrentIndex({});
    for (const HTREEITEM item : {open, closed, leaf})
        ASSERT_FALSE(tree.ItemPartRect(item, CQtTreeCtrl::EHit::CheckBox).isEmpty());

    // The area left of an item's box: the branch cell of its own level, or with the cells of
    // its ancestors' levels.
    const auto branchArea = [&](HTREEITEM item, bool ownCellOnly) {
        const QRect row =
            tree.visualRect(static_cast<CTreeItemModel*>(tree.model())->IndexOf(item));
        const int left = ownCellOnly ? row.left() - tree.indentation() : 0;
        return QRect(left, row.top(), row.left() - left, row.height());
    };

    for (const unsigned look : kLooks) {
        SCOPED_TRACE(look);
        frame.OnApplicationLook(look);
        QTest::qWait(10);
        const QImage image = tree.viewport()->grab().toImage();
        const auto background = [&](HTREEITEM item) {
            const QRect box = tree.ItemPartRect(item, CQtTreeCtrl::EHit::CheckBox);
            return image.pixelColor(image.width() - 3, box.center().y());
        };
        for (const HTREEITEM item : {open, closed, leaf}) {
            ASSERT_FALSE(tree.GetCheck(item));
            EXPECT_GE(StrongestContrast(image, tree.ItemPartRect(item, CQtTreeCtrl::EHit::CheckBox),
                                        background(item)),
                      kLeastPartContrast)
                << "the unticked box of " << Utf16ToUtf8(tree.GetItemText(item));
        }
        for (const HTREEITEM item : {open, closed})
            EXPECT_GE(StrongestContrast(image, branchArea(item, true), background(item)),
                      kLeastPartContrast)
                << "the arrow of " << Utf16ToUtf8(tree.GetItemText(item));
        // Fusion draws no lines; the Windows looks draw them dotted.
        if (const auto lines =
                FaintestDrawnContrast(image, branchArea(leaf, false), background(leaf)))
            EXPECT_GE(*lines, kLeastPartContrast) << "the lines beside a leaf";
        EXPECT_TRUE(SaveScreenshot(tree, QStringLiteral("look-%1-tree").arg(look)));

        // The same parts on the selected row, against the selection's colour.
        for (const HTREEITEM item : {open, closed}) {
            tree.SelectItem(item);
            const QImage selected = tree.viewport()->grab().toImage();
            const QColor highlight = selected.pixelColor(
                selected.width() - 3,
                tree.ItemPartRect(item, CQtTreeCtrl::EHit::CheckBox).center().y());
            EXPECT_EQ(highlight, tree.palette().color(QPalette::Highlight)) << "a selected row";
            EXPECT_GE(
                StrongestContrast(selected, tree.ItemPartRect(item, CQtTreeCtrl::EHit::CheckBox),
                                  highlight),
                kLeastPartContrast)
                << "the unticked box of the selected " << Utf16ToUtf8(tree.GetItemText(item));
            EXPECT_GE(StrongestContrast(selected, branchArea(item, true), highlight),
                      kLeastPartContrast)
                << "the arrow of the selected " << Utf16ToUtf8(tree.GetItemText(item));
            if (item == closed)
                EXPECT_TRUE(
                    SaveScreenshot(tree, QStringLiteral("look-%1-tree-selected").arg(look)));
        }
        tree.setCurrentIndex({});

        // The login page's one check box, on the wizard's page.
        const std::unique_ptr<CSourceWizard> wizard = MakeSourceWizard(frame);
        wizard->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        auto* live = wizard->currentPage()->findChild<QRadioButton*>("liveSqlOption");
        QTest::mouseClick(live, Qt::LeftButton, {}, QPoint(4, live->height() / 2));
        QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
        ASSERT_EQ(wizard->currentId(), CSourceWizard::kSqlLoginPage);
        auto* useUdl = wizard->currentPage()->findChild<QCheckBox*>("useUdl");
        ASSERT_NE(useUdl, nullptr);
        ASSERT_FALSE(useUdl->isChecked());
        EXPECT_GE(IndicatorContrast(*wizard->currentPage(), *useUdl, QStyle::SE_CheckBoxIndicator),
                  kLeastPartContrast)
            << "the wizard's unticked box";
        if (look == 216)
            EXPECT_TRUE(SaveScreenshot(*wizard, QStringLiteral("look-216-sql-login-page")));
    }
    frame.OnApplicationLook(kDefaultLook);
}

// The wizard's unticked choices (the other source on the first page, "SQL 2000 file" on the
// data file page) against the page around them.
TEST(LookContrastTest, TheWizardsUntickedRadioButtonsStandOutInEveryLook) {
    CScriptedDesktop desktop;
    CMainFrame frame([](CMainFrame&) { return CSourceChoice{}; });
    for (const unsigned look : kLooks) {
        SCOPED_TRACE(look);
        frame.OnApplicationLook(look);
        const std::unique_ptr<CSourceWizard> wizard = MakeSourceWizard(frame);
        wizard->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        for (const char* name : {"liveSqlOption", "sql2000Option"}) {
            if (QString(name) == "sql2000Option") {
                QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
                ASSERT_EQ(wizard->currentId(), CSourceWizard::kDataFilePage);
            }
            QWizardPage& page = *wizard->currentPage();
            auto* option = page.findChild<QRadioButton*>(name);
            ASSERT_NE(option, nullptr);
            ASSERT_FALSE(option->isChecked());
            EXPECT_GE(IndicatorContrast(page, *option, QStyle::SE_RadioButtonIndicator),
                      kLeastPartContrast)
                << name;
            EXPECT_TRUE(SaveScreenshot(*wizard, QStringLiteral("look-%1-%2").arg(look).arg(name)));
        }
    }
    frame.OnApplicationLook(kDefaultLook);
}

}  // namespace
