#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include "HistoryCombo.h"
#include "QtPrinters.h"

namespace {

const QString kSection = QStringLiteral("Tormesh SharePoint Info 1");
const QString kPrefix = QStringLiteral("Server Name");

QString Key(const QString& name) {
    return kSection + '/' + name;
}

QStringList Entries(const CHistoryCombo& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    return entries;
}

class HistoryComboTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().remove(kSection); }
    void TearDown() override { QSettings().remove(kSection); }

    void Store(const QStringList& entries, const QString& current) {
        QSettings settings;
        for (int i = 0; i < entries.size(); ++i)
            settings.setValue(Key(kPrefix + QString::number(i)), entries[i]);
        if (!current.isNull()) settings.setValue(Key(kPrefix), current);
    }

    CHistoryCombo m_Combo;
};

TEST_F(HistoryComboTest, LoadsEntriesInOrderUpToTheFirstGapOrTheTenth) {
    QStringList stored;
    for (int i = 0; i < 12; ++i)
        stored << QStringLiteral("server%1").arg(i);
    Store(stored, QStringLiteral("SERVER3"));
    EXPECT_EQ(m_Combo.LoadHistory(kSection, kPrefix), "SERVER3");
    EXPECT_EQ(Entries(m_Combo), stored.mid(0, 10));
    // The current text selects its entry without regard to case.
    EXPECT_EQ(m_Combo.currentIndex(), 3);
    EXPECT_EQ(m_Combo.currentText(), "server3");

    QSettings().remove(Key(kPrefix + "2"));
    EXPECT_EQ(m_Combo.LoadHistory(kSection, kPrefix), "SERVER3");
    EXPECT_EQ(Entries(m_Combo), stored.mid(0, 2));
    // Not in the list: the edit part shows it.
    EXPECT_EQ(m_Combo.currentIndex(), -1);
    EXPECT_EQ(m_Combo.currentText(), "SERVER3");
}

TEST_F(HistoryComboTest, WithoutASectionNothingChanges) {
    Store({QStringLiteral("alpha")}, QStringLiteral("alpha"));
    m_Combo.LoadHistory(kSection, kPrefix);
    EXPECT_EQ(m_Combo.LoadHistory(QString(), kPrefix), QString());
    EXPECT_EQ(Entries(m_Combo), QStringList{"alpha"});

    const QStringList keys = QSettings().allKeys();
    CHistoryCombo unloaded;
    unloaded.setEditText(QStringLiteral("typed"));
    unloaded.SaveHistory();
    EXPECT_EQ(QSettings().allKeys(), keys);
}

TEST_F(HistoryComboTest, SavingAnEntryMovesItToTheTop) {
    Store({"alpha", "beta", "gamma"}, "alpha");
    m_Combo.LoadHistory(kSection, kPrefix);
    m_Combo.setEditText(QStringLiteral("  Beta "));
    m_Combo.SaveHistory();

    QSettings settings;
    EXPECT_EQ(settings.value(Key("Server Name0")).toString(), "Beta");
    EXPECT_EQ(settings.value(Key("Server Name1")).toString(), "alpha");
    EXPECT_EQ(settings.value(Key("Server Name2")).toString(), "gamma");
    EXPECT_FALSE(settings.contains(Key("Server Name3")));
    EXPECT_EQ(settings.value(Key("Server Name")).toString(), "Beta");
}

TEST_F(HistoryComboTest, AnEleventhEntryDropsTheOldestAndStaleValuesGoUpToTheFirstGap) {
    QStringList stored;
    for (int i = 0; i < 13; ++i)
        stored << QStringLiteral("s%1").arg(i);
    Store(stored, QString());
    QSettings().setValue(Key("Server Name14"), "beyond the gap");
    m_Combo.LoadHistory(kSection, kPrefix);
    m_Combo.setEditText(QStringLiteral("newest"));
    m_Combo.SaveHistory();

    QSettings settings;
    EXPECT_EQ(settings.value(Key("Server Name0")).toString(), "newest");
    EXPECT_EQ(settings.value(Key("Server Name9")).toString(), "s8");
    for (const char* gone : {"Server Name10", "Server Name11", "Server Name12"})
        EXPECT_FALSE(settings.contains(Key(gone))) << gone;
    EXPECT_EQ(settings.value(Key("Server Name14")).toString(), "beyond the gap");
    EXPECT_EQ(m_Combo.count(), CHistoryCombo::kMaxEntries);
}

TEST_F(HistoryComboTest, AddStringKeepsOneEntryPerTextWithoutRegardToCase) {
    m_Combo.AddString(QStringLiteral("alpha"));
    m_Combo.AddString(QStringLiteral("beta"));
    EXPECT_EQ(m_Combo.AddString(QStringLiteral(" ALPHA ")), 0);
    EXPECT_EQ(Entries(m_Combo), (QStringList{"ALPHA", "beta"}));
    EXPECT_EQ(m_Combo.currentIndex(), 0);
}

TEST_F(HistoryComboTest, TypingCompletesFromTheListAndBackspaceDoesNotCompleteAgain) {
    Store({"beta", "Alpha", "alpine"}, QString());
    m_Combo.LoadHistory(kSection, kPrefix);
    m_Combo.show();
    QLineEdit& edit = *m_Combo.lineEdit();

    QTest::keyClicks(&edit, "al");
    EXPECT_EQ(edit.text(), "Alpha");
    EXPECT_EQ(edit.selectedText(), "pha");

    // The completed text keeps the entry's letter case.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "Al");
    EXPECT_FALSE(edit.hasSelectedText());

    QTest::keyClicks(&edit, "pi");
    EXPECT_EQ(edit.text(), "alpine");
    EXPECT_EQ(edit.selectedText(), "ne");

    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), "alpinex");
}

}  // namespace
