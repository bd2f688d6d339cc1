#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <cstring>

#include "BannerToolBar.h"
#include "Fixtures.h"
#include "LoadedWindow.h"
#include "ScriptedDesktop.h"

namespace {

// A copy of sql2000-pubs whose catalog states 87 rows for "roysched", which holds 86: the
// "rowcnt" of its sysindexes row (the table's name, a count at record offset 44) raised by one.
QString StaleCopy(const QTemporaryDir& folder) {
    QFile fixture(QString::fromStdString(RealFixture("sql2000-pubs.mdf").string()));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray bytes = fixture.readAll();
    const QByteArray name(reinterpret_cast<const char*>(u"roysched"), 16);
    bool raised = false;
    for (int p = 0; p < bytes.size() / 8192 && !raised; ++p) {
        char* at = bytes.data() + p * 8192;
        // Data pages of sysindexes (object id 2).
        if (at[1] != 1 || at[24] != 2 || at[25] != 0 || at[26] != 0 || at[27] != 0) continue;
        const int slotCount =
            static_cast<unsigned char>(at[22]) | static_cast<unsigned char>(at[23]) << 8;
        for (int s = 0; s < slotCount && !raised; ++s) {
            const int entry = 8192 - 2 * (s + 1);
            const int r = static_cast<unsigned char>(at[entry]) |
                          static_cast<unsigned char>(at[entry + 1]) << 8;
            if (r < 96 || r + 300 > 8192) continue;
            std::uint64_t count = 0;
            std::memcpy(&count, at + r + 44, 8);
            if (count != 86 || QByteArray(at + r, 300).indexOf(name) < 0) continue;
            ++count;
            std::memcpy(at + r + 44, &count, 8);
            raised = true;
        }
    }
    EXPECT_TRUE(raised);
    const QString path = folder.filePath("pubs.mdf");
    QFile copy(path);
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    return path;
}

}  // namespace

// A count that differs while the table's pages are sound, in a SQL Server 2000 file, is told
// apart in plain words after the load, which counts as whole: Save asks nothing.
TEST(StaleCountLoadTest, AStaleCountIsToldApartAndSaveAsksNothing) {
    REQUIRE_REAL_FIXTURES();
    CScriptedDesktop desktop;
    LoadedWindow window;
    QTemporaryDir folder;
    const QString path = StaleCopy(folder);
    window.LoadDataFile(path, false);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text.toStdString(),
              "The catalog's row count differs for these tables; SQL Server 2000, and databases "
              "upgraded from it, can keep stale counts: roysched: read 86 rows, the catalog "
              "states 87.");

    const QString saved = folder.filePath("saved");
    QDir().mkpath(saved);
    desktop.folders = {saved};
    window.ClickSave();
    // No question and no folder: with no "AllDocs" there is nothing to save, said at once.
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.folders.size(), 1u);
    EXPECT_EQ(desktop.messages[1].text.toStdString(),
              "No document can be saved.\nThe source has no \"AllDocs\" table.");
}
