#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Desktop.h"
#include "ScriptedDesktop.h"

TEST(DesktopTest, AnInstalledDesktopAnswersUntilItGoes) {
    {
        CScriptedDesktop scripted;
        scripted.answers = {CDesktop::No};
        EXPECT_EQ(&CDesktop::Get(), &scripted);
        EXPECT_EQ(CDesktop::Get().MessageBox(nullptr, "Quit?", "Caption", CDesktop::YesNo,
                                             CDesktop::Question),
                  CDesktop::No);
        EXPECT_EQ(CDesktop::Get().MessageBox(nullptr, "Again?", "Caption", CDesktop::YesNo,
                                             CDesktop::Question),
                  CDesktop::Yes);
        ASSERT_EQ(scripted.messages.size(), 2u);
        EXPECT_EQ(scripted.messages[0].text, "Quit?");
    }
    EXPECT_NE(dynamic_cast<CRealDesktop*>(&CDesktop::Get()), nullptr);
}

TEST(DesktopTest, AnOrdinaryFolderIsNoOpticalMedium) {
    QTemporaryDir folder;
    CRealDesktop real;
    EXPECT_FALSE(real.IsReadOnlyOpticalMedium(folder.path()));
}
