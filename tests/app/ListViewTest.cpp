#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "FileIconList.h"
#include "Screenshot.h"
#include "SortMFCListCtrl.h"
#include "TormeshRightListView.h"
#include "UseShGetFileInfo.h"
#include "ViewBanner.h"

namespace {

std::vector<std::u16string> Column(const CSortMFCListCtrl& list, int column) {
    std::vector<std::u16string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column));
    return texts;
}

void ClickHeading(CSortMFCListCtrl& list, int column) {
    QHeaderView* header = list.horizontalHeader();
    const QPoint point(header->sectionViewportPosition(column) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

TEST(ListViewTest, AHeadingClickSortsByTextAndASecondClickReverses) {
    CTormeshRightListView view;
    CSortMFCListCtrl& list = view.GetControl();
    list.InsertColumn(0, u"File Name", CListCtrl::kAlignLeft, 150);
    list.InsertColumn(1, u"Version", CListCtrl::kAlignLeft, 100);
    const std::vector<std::pair<std::u16string, std::u16string>> rows = {
        {u"b.txt", u"9"}, {u"a.txt", u"10"}, {u"B.txt", u"2"}, {u"\u00e9.txt", u"1"}};
    for (const auto& [name, version] : rows) {
        const int row =
            list.InsertItem(list.GetItemCount(), name, CUseShGetFileInfo().GetFileIconIndex(name));
        list.SetItemText(row, 1, version);
        list.SetItemData(row, row);
    }
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.model()->rowCount() == 4; }))
        << "the appended rows are shown";

    ClickHeading(list, 1);
    EXPECT_EQ(Column(list, 1), (std::vector<std::u16string>{u"1", u"10", u"2", u"9"}));
    ClickHeading(list, 1);
    EXPECT_EQ(Column(list, 1), (std::vector<std::u16string>{u"9", u"2", u"10", u"1"}));
    ClickHeading(list, 0);
    EXPECT_EQ(Column(list, 0),
              (std::vector<std::u16string>{u"B.txt", u"a.txt", u"b.txt", u"\u00e9.txt"}));
    EXPECT_EQ(list.Model().SortedColumn(), 0);
    EXPECT_EQ(view.GetBanner().Caption(), "Folder Contents");
    EXPECT_TRUE(SaveScreenshot(view, "list-view"));
}

TEST(ListViewTest, TheEmptyLookHidesTheHeadings) {
    CSortMFCListCtrl list(CFileIconList::System());
    list.SetReportLook(false);
    EXPECT_TRUE(list.horizontalHeader()->isHidden());
    list.SetReportLook(true);
    EXPECT_FALSE(list.horizontalHeader()->isHidden());
}

TEST(ListViewTest, FileIconsFollowTheExtensionAndTheFolderHasOne) {
    CFileIconList& icons = CFileIconList::System();
    const CUseShGetFileInfo shell;
    const int docx = shell.GetFileIconIndex(u"report.docx");
    EXPECT_EQ(shell.GetFileIconIndex(u"Other Report.DOCX"), docx);
    EXPECT_EQ(icons.FileIconIndex("never-existed.docx"), docx);
    for (const char16_t* name : {u"a.pdf", u"b.txt", u"noextension", u"c.zzzq", u""}) {
        const int index = shell.GetFileIconIndex(name);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, icons.GetCount());
    }
    EXPECT_EQ(shell.GetFolderIconIndex(), icons.FolderIconIndex());
    EXPECT_NE(icons.FolderIconIndex(), 0);
}

}  // namespace
