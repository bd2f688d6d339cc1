#include "ScriptedDesktop.h"

#include <QDir>

CDesktop::Answer CScriptedDesktop::MessageBox(QWidget*, const QString& text, const QString& caption,
                                              Buttons buttons, Icon icon) {
    messages.push_back({text, caption, buttons, icon});
    if (!answers.empty()) {
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return buttons == YesNo ? Yes : Ok;
}

bool CScriptedDesktop::Open(const QString& target) {
    opened.push_back(target);
    return openSucceeds;
}

QString CScriptedDesktop::ChooseFolder(QWidget*, const QString&, const QString&) {
    if (folders.empty()) return {};
    QString folder = folders.front();
    folders.pop_front();
    return folder;
}

QString CScriptedDesktop::ChooseOpenFile(QWidget*, const QString&, const QString&, const QString&) {
    if (files.empty()) return {};
    QString file = files.front();
    files.pop_front();
    return file;
}

bool CScriptedDesktop::IsReadOnlyOpticalMedium(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    for (const QString& optical : opticalFolders) {
        const QString root = QDir::cleanPath(optical);
        if (clean == root || clean.startsWith(root + '/')) return true;
    }
    return false;
}
