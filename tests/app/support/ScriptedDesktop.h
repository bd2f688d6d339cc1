#pragma once

#include <QString>
#include <QStringList>
#include <deque>

#include "Desktop.h"

// A desktop for headless tests: it records every message box and every "open", answers the
// questions from a queue (Ok or Yes when the queue is empty) and the choosers from theirs.
// Installed for its lifetime.
class CScriptedDesktop : public CDesktop {
public:
    struct Message {
        QString text;
        QString caption;
        Buttons buttons;
        Icon icon;
    };

    CScriptedDesktop() { CDesktop::Install(this); }
    ~CScriptedDesktop() override { CDesktop::Install(nullptr); }

    Answer MessageBox(QWidget* parent, const QString& text, const QString& caption, Buttons buttons,
                      Icon icon) override;
    bool Open(const QString& target) override;
    QString ChooseFolder(QWidget* parent, const QString& caption,
                         const QString& startFolder) override;
    QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& startFolder,
                           const QString& filter) override;
    bool IsReadOnlyOpticalMedium(const QString& folder) override;

    std::deque<Answer> answers;
    std::deque<QString> folders;
    std::deque<QString> files;
    QStringList opticalFolders;
    bool openSucceeds = true;

    std::vector<Message> messages;
    QStringList opened;
};
