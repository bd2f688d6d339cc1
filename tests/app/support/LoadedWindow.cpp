#include "LoadedWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "BannerToolBar.h"
#include "DlgSqlServerSelectionPage.h"
#include "MYBCGPURLLinkButton.h"
#include "PageDlg2.h"
#include "QtTreeCtrl.h"
#include "SortMFCListCtrl.h"
#include "SourceWizard.h"

LoadedWindow::LoadedWindow()
    : m_Frame([this](CMainFrame& frame) {
          ++m_nWizardRuns;
          return m_Answer ? m_Answer(frame) : CSourceChoice{};
      }) {}

std::u16string LoadedWindow::WorkFolder() const {
    return (m_Temp.path() + QStringLiteral("/TorTempData/")).toStdU16String();
}

void LoadedWindow::LoadDataFile(const QString& path, bool version2005, const QString& workFolder) {
    const QString folder =
        workFolder.isEmpty() ? QString::fromStdU16String(WorkFolder()) : workFolder;
    QDir().mkpath(folder);
    CSourceChoice choice;
    choice.bFinished = true;
    choice.source.sourceKind = 1;
    choice.source.dataFilePath = path;
    choice.source.workFolderPath = folder;
    choice.source.sql2005Format = version2005;
    m_Answer = [choice](CMainFrame&) { return choice; };
    m_Frame.OnFileOpen();
}

void LoadedWindow::LoadDataFileThroughWizard(const QString& path, bool version2005,
                                             CScriptedDesktop& desktop) {
    m_Answer = [&, path, version2005](CMainFrame& frame) {
        const std::unique_ptr<CSourceWizard> shown = MakeSourceWizard(frame);
        CSourceWizard& wizard = *shown;
        wizard.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        wizard.resize(wizard.sizeHint());
        // The help link of each page opens its topic in the main window's help.
        QTest::mouseClick(wizard.currentPage()->findChild<CMYBCGPURLLinkButton*>(), Qt::LeftButton);
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        EXPECT_EQ(wizard.currentId(), CSourceWizard::kDataFilePage);
        QTest::mouseClick(wizard.currentPage()->findChild<CMYBCGPURLLinkButton*>(), Qt::LeftButton);
        CPageDlg2& page = wizard.DataFilePage();
        desktop.files = {path};
        QTest::mouseClick(page.findChild<QPushButton*>("browseFile"), Qt::LeftButton);
        auto* folder = page.findChild<QLineEdit*>("tempFolder");
        folder->clear();
        QTest::keyClicks(folder, m_Temp.path());
        auto* option =
            page.findChild<QRadioButton*>(version2005 ? "sql2005Option" : "sql2000Option");
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(4, option->height() / 2));
        QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
        return ChoiceOf(wizard);
    };
    m_Frame.OnFileOpen();
}

void LoadedWindow::LoadLive(const std::u16string& connectionString) {
    CSourceChoice choice;
    choice.bFinished = true;
    choice.source.sourceKind = 2;
    choice.source.connectionKind = 3;
    choice.source.udlConnectionString = QString::fromStdU16String(connectionString);
    m_Answer = [choice](CMainFrame&) { return choice; };
    m_Frame.OnFileOpen();
}

void LoadedWindow::LoadLiveThroughWizard(const LiveLogin& login, CScriptedDesktop& desktop) {
    m_Answer = [&, login](CMainFrame& frame) {
        const std::unique_ptr<CSourceWizard> shown = MakeSourceWizard(frame);
        CSourceWizard& wizard = *shown;
        wizard.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        auto* live = wizard.currentPage()->findChild<QRadioButton*>("liveSqlOption");
        QTest::mouseClick(live, Qt::LeftButton, {}, QPoint(4, live->height() / 2));
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        EXPECT_EQ(wizard.currentId(), CSourceWizard::kSqlLoginPage);
        CDlgSqlServerSelectionPage& page = wizard.SqlLoginPage();
        if (login.udlFile.isEmpty()) {
            auto* server = page.findChild<QComboBox*>("serverCombo");
            server->setCurrentText(QString());
            QTest::keyClicks(server, login.server);
            page.findChild<QComboBox*>("authentication")->setCurrentIndex(1);
            auto* user = page.findChild<QComboBox*>("loginCombo");
            user->setCurrentText(QString());
            QTest::keyClicks(user, login.login);
            QTest::keyClicks(page.findChild<QLineEdit*>("password"), login.password);
            QTest::keyClicks(page.findChild<QLineEdit*>("database"), login.database);
        } else {
            auto* useUdl = page.findChild<QCheckBox*>("useUdl");
            QTest::mouseClick(useUdl, Qt::LeftButton, {}, QPoint(4, useUdl->height() / 2));
            desktop.files = {login.udlFile};
            QTest::mouseClick(page.findChild<QPushButton*>("browseUdl"), Qt::LeftButton);
        }
        QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
        if (wizard.isVisible()) wizard.reject();
        return ChoiceOf(wizard);
    };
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

void LoadedWindow::ClickSave() {
    QWidget* button = m_Frame.GetToolBar().widgetForAction(&m_Frame.GetSaveAction());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

void LoadedWindow::ClickLabel(HTREEITEM item) {
    CQtTreeCtrl& tree = m_Frame.GetTreeCtrl();
    ASSERT_TRUE(tree.EnsureVisible(item));
    const QRect label = tree.ItemPartRect(item, CQtTreeCtrl::EHit::Label);
    ASSERT_FALSE(label.isEmpty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, label.center());
}

void LoadedWindow::ClickCheckBox(HTREEITEM item) {
    CQtTreeCtrl& tree = m_Frame.GetTreeCtrl();
    ASSERT_TRUE(tree.EnsureVisible(item));
    const QRect box = tree.ItemPartRect(item, CQtTreeCtrl::EHit::CheckBox);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
}

void LoadedWindow::PressSpaceOn(HTREEITEM item) {
    CQtTreeCtrl& tree = m_Frame.GetTreeCtrl();
    ASSERT_TRUE(tree.SelectItem(item));
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Space);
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
