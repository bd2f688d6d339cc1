#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <vector>

#include "QtTreeCtrl.h"
#include "Screenshot.h"
#include "TormeshLeftTreeView.h"
#include "ViewBanner.h"

namespace {

// "SharePoint Actual" > site > {list > {folder > {sub}}, list2}; everything expanded.
struct SiteTree {
    explicit SiteTree(CQtTreeCtrl& tree) {
        root = tree.InsertItem(u"SharePoint Actual", 1, 1, TVI_ROOT);
        site = tree.InsertItem(u"Contoso Portal", 1, 1, root);
        list = tree.InsertItem(u"Shared Documents", 48, 49, site);
        folder = tree.InsertItem(u"Archive", 48, 49, list);
        sub = tree.InsertItem(u"2007", 48, 49, folder);
        list2 = tree.InsertItem(u"Announcements", 48, 49, site);
        for (HTREEITEM item : {root, site, list, folder})
            tree.Expand(item);
    }
    std::vector<HTREEITEM> BelowSite() const { return {list, folder, sub, list2}; }
    HTREEITEM root, site, list, folder, sub, list2;
};

class TreeViewTest : public ::testing::Test {
protected:
    TreeViewTest() {
        view.resize(320, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QObject::connect(&tree, &CQtTreeCtrl::itemLabelClicked,
                         [this](HTREEITEM item) { announced.push_back(item); });
    }
    void ClickOn(HTREEITEM item, CQtTreeCtrl::EHit part) {
        const QRect rect = tree.ItemPartRect(item, part);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    }

    CTormeshLeftTreeView view;
    CQtTreeCtrl& tree = view.GetControl();
    SiteTree items{tree};
    std::vector<HTREEITEM> announced;
};

TEST_F(TreeViewTest, AClickOnALabelShowsTheItemAndLeavesTheChecksAlone) {
    ClickOn(items.folder, CQtTreeCtrl::EHit::Label);
    EXPECT_EQ(announced, std::vector<HTREEITEM>{items.folder});
    for (HTREEITEM item : items.BelowSite())
        EXPECT_FALSE(tree.GetCheck(item));
    EXPECT_TRUE(tree.hasFocus());
    EXPECT_TRUE(SaveScreenshot(view, "tree-view"));
}

TEST_F(TreeViewTest, AClickOnTheIconOrBesideTheItemShowsNothing) {
    ClickOn(items.folder, CQtTreeCtrl::EHit::Icon);
    const QRect label = tree.ItemPartRect(items.folder, CQtTreeCtrl::EHit::Label);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      QPoint(tree.viewport()->width() - 5, label.center().y()));
    EXPECT_TRUE(announced.empty());
}

// A tick is the same tick by mouse or by keyboard: the whole subtree takes the item's state,
// and nothing is shown.
TEST_F(TreeViewTest, ATickByClickOrBySpaceGivesTheWholeSubtreeTheNewStateWithoutShowingIt) {
    struct Way {
        const char* name;
        const char* screenshot;
        std::function<void(HTREEITEM)> tick;
    };
    const Way ways[] = {
        {"a click on the box", "tree-view-checked",
         [this](HTREEITEM item) { ClickOn(item, CQtTreeCtrl::EHit::CheckBox); }},
        {"Space on the item", "tree-view-checked-by-space",
         [this](HTREEITEM item) {
             ASSERT_TRUE(tree.SelectItem(item));
             tree.setFocus();
             QTest::keyClick(&tree, Qt::Key_Space);
         }},
    };
    for (const auto& [way, screenshot, tick] : ways) {
        SCOPED_TRACE(way);
        tick(items.site);
        EXPECT_TRUE(announced.empty());
        EXPECT_TRUE(tree.GetCheck(items.site));
        for (HTREEITEM item : items.BelowSite())
            EXPECT_TRUE(tree.GetCheck(item));
        EXPECT_FALSE(tree.GetCheck(items.root));
        EXPECT_TRUE(SaveScreenshot(view, screenshot));

        // Unticking clears them again, at every depth.
        tick(items.site);
        EXPECT_FALSE(tree.GetCheck(items.site));
        for (HTREEITEM item : items.BelowSite())
            EXPECT_FALSE(tree.GetCheck(item));

        // A leaf's box ticks only the leaf.
        tick(items.list2);
        EXPECT_TRUE(tree.GetCheck(items.list2));
        EXPECT_FALSE(tree.GetCheck(items.site));
        tick(items.list2);
        EXPECT_FALSE(tree.GetCheck(items.list2));
    }
}

// Moving the selection with the keys shows nothing and ticks nothing.
TEST_F(TreeViewTest, KeyboardMovesOfTheSelectionShowNothing) {
    ASSERT_TRUE(tree.SelectItem(items.root));
    tree.setFocus();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_End})
        QTest::keyClick(&tree, key);
    EXPECT_NE(tree.currentIndex(), tree.model()->index(0, 0));
    EXPECT_TRUE(announced.empty());
    for (HTREEITEM item : items.BelowSite())
        EXPECT_FALSE(tree.GetCheck(item));
}

TEST_F(TreeViewTest, HandlesOfDeletedItemsAreNeverTakenForLiveOnes) {
    const HTREEITEM old = items.folder;
    tree.SetItemData(old, 50);
    ASSERT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetItemText(old), u"");
    EXPECT_EQ(tree.GetItemData(old), 0u);
    EXPECT_EQ(tree.GetChildItem(old), nullptr);
    EXPECT_EQ(tree.GetParentItem(old), nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(old), nullptr);
    EXPECT_FALSE(tree.SelectItem(old));
    EXPECT_FALSE(tree.Expand(old));
    EXPECT_EQ(tree.InsertItem(u"orphan", 0, 0, old), nullptr);
    EXPECT_EQ(tree.GetChildItem(TVI_ROOT), nullptr);

    // New items never reuse a handle given out before.
    const SiteTree again(tree);
    for (HTREEITEM item : {again.root, again.site, again.list, again.folder, again.sub})
        for (HTREEITEM before : {items.root, items.site, items.list, items.folder, items.sub})
            EXPECT_NE(item, before);
    EXPECT_EQ(tree.GetItemText(again.folder), u"Archive");
    EXPECT_EQ(tree.GetParentItem(again.folder), again.list);
}

TEST_F(TreeViewTest, HeldUpdatesShowEverythingAtOnceWithItsExpansion) {
    tree.DeleteAllItems();
    tree.HoldUpdates(true);
    const SiteTree held(tree);
    EXPECT_EQ(tree.model()->rowCount(), 0);
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(held.site)), u"Shared Documents");
    tree.HoldUpdates(false);
    EXPECT_EQ(tree.model()->rowCount(), 1);
    const QRect label = tree.ItemPartRect(held.sub, CQtTreeCtrl::EHit::Label);
    EXPECT_FALSE(label.isEmpty()) << "the expanded items are open again";
    ClickOn(held.sub, CQtTreeCtrl::EHit::Label);
    EXPECT_EQ(announced, std::vector<HTREEITEM>{held.sub});
}

TEST_F(TreeViewTest, TheBannerStaysTwentyPixelsHighWhenTheViewIsResized) {
    for (const QSize size : {QSize(150, 120), QSize(600, 500)}) {
        view.resize(size);
        QTest::qWait(10);
        EXPECT_EQ(view.GetBanner().height(), 20);
        EXPECT_EQ(tree.geometry().top(), 20);
        EXPECT_EQ(tree.height(), size.height() - 20);
        EXPECT_EQ(tree.width(), size.width());
    }
    EXPECT_EQ(view.GetBanner().Caption(), "SharePoint Folders");
}

}  // namespace
