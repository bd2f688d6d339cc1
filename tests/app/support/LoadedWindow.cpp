#include "LoadedWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "QtTreeCtrl.h"
#include "SortMFCListCtrl.h"

LoadedWindow::LoadedWindow()
    : m_Frame([this](CMainFrame&) {
          ++m_nWizardRuns;
          return m_Choice;
      }) {}

std::u16string LoadedWindow::WorkFolder() const {
    return (m_Temp.path() + QStringLiteral("/TorTempData/")).toStdU16String();
}

void LoadedWindow::LoadDataFile(const QString& path, bool version2005) {
    QDir().mkpath(QString::fromStdU16String(WorkFolder()));
    m_Choice = {};
    m_Choice.bFinished = true;
    m_Choice.nSourceKind = 1;
    m_Choice.strDataFile = path.toStdU16String();
    m_Choice.strWorkFolder = WorkFolder();
    m_Choice.bVersion2005 = version2005;
    m_Frame.OnFileOpen();
}

void LoadedWindow::LoadLive(const std::u16string& connectionString) {
    m_Choice = {};
    m_Choice.bFinished = true;
    m_Choice.nSourceKind = 2;
    m_Choice.nConnectionKind = 3;
    m_Choice.strUdlText = connectionString;
    m_Frame.OnFileOpen();
}

HTREEITEM LoadedWindow::TopLevel(const std::u16string& text) {
    CQtTreeCtrl& tree = m_Frame.GetTreeCtrl();
    for (HTREEITEM item = tree.GetChildItem(TVI_ROOT); item; item = tree.GetNextSiblingItem(item))
        if (tree.GetItemText(item) == text) return item;
    return nullptr;
}

HTREEITEM LoadedWindow::Find(const std::vector<std::u16string>& path) {
    CQtTreeCtrl& tree = m_Frame.GetTreeCtrl();
    HTREEITEM parent = TVI_ROOT;
    HTREEITEM found = nullptr;
    for (const std::u16string& text : path) {
        found = nullptr;
        for (HTREEITEM item = tree.GetChildItem(parent); item && !found;
             item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == text) found = item;
        if (!found) return nullptr;
        parent = found;
    }
    return found;
}

std::vector<std::u16string> LoadedWindow::ChildTexts(HTREEITEM item) {
    CQtTreeCtrl& tree = m_Frame.GetTreeCtrl();
    std::vector<std::u16string> texts;
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
        texts.push_back(tree.GetItemText(child));
    return texts;
}

std::vector<std::u16string> LoadedWindow::Dump(HTREEITEM item) {
    std::vector<std::u16string> lines;
    Dump(item, 0, lines);
    return lines;
}

void LoadedWindow::Dump(HTREEITEM item, int depth, std::vector<std::u16string>& lines) {
    CQtTreeCtrl& tree = m_Frame.GetTreeCtrl();
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        lines.push_back(std::u16string(2 * depth, u' ') + tree.GetItemText(child));
        Dump(child, depth + 1, lines);
    }
}

QString SamplePath(const char* name) {
    return QStringLiteral(SAMPLES_DIR "/") + QString::fromLatin1(name);
}

void LoadedWindow::ClickLabel(HTREEITEM item) {
    CQtTreeCtrl& tree = m_Frame.GetTreeCtrl();
    ASSERT_TRUE(tree.EnsureVisible(item));
    const QRect label = tree.ItemPartRect(item, CQtTreeCtrl::EHit::Label);
    ASSERT_FALSE(label.isEmpty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, label.center());
}

std::vector<std::u16string> LoadedWindow::ListColumn(int column) {
    CSortMFCListCtrl& list = m_Frame.GetListCtrl();
    std::vector<std::u16string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column));
    return texts;
}

std::vector<std::u16string> LoadedWindow::ListHeadings() {
    CSortMFCListCtrl& list = m_Frame.GetListCtrl();
    std::vector<std::u16string> headings;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        headings.push_back(
            list.model()->headerData(column, Qt::Horizontal).toString().toStdU16String());
    return headings;
}
