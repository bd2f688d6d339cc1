#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QMessageBox;
class QWidget;

// What the program asks of the desktop: message boxes, the shell's "open", the folder and file
// choosers, and whether a folder lies on a read-only optical medium. Everything goes through
// the one installed instance, so that headless tests can answer the questions and see what
// was opened.
class CDesktop {
public:
    // Buttons and answers of a message box, as the program's messages use them.
    enum Buttons { OkOnly, YesNo, OkCancel };
    enum Icon { NoIcon, Information, Warning, Error, Question };
    enum Answer { Ok, Cancel, Yes, No };

    virtual ~CDesktop() = default;

    virtual Answer MessageBox(QWidget* parent, const QString& text, const QString& caption,
                              Buttons buttons, Icon icon) = 0;
    // Opens a document, a folder or a web address with the desktop's "open"; false when the
    // desktop could not.
    virtual bool Open(const QString& target) = 0;
    // A folder chosen by the user, or empty text when the chooser was cancelled.
    virtual QString ChooseFolder(QWidget* parent, const QString& caption,
                                 const QString& startFolder) = 0;
    // A file to open, or empty text when the chooser was cancelled.
    virtual QString ChooseOpenFile(QWidget* parent, const QString& caption,
                                   const QString& startFolder, const QString& filter) = 0;
    // True when the folder lies on a CD or DVD file system (iso9660 or udf), which the program
    // cannot write to.
    virtual bool IsReadOnlyOpticalMedium(const QString& folder) = 0;

    // The desktop in use: the real one unless a test installed its own.
    static CDesktop& Get();
    // Installs a desktop (null: the real one again); the caller keeps ownership.
    static void Install(CDesktop* desktop);
};

// Opens the target with the desktop's "open"; when the desktop cannot, says so in a message box
// naming the file's full path (or the address), so that a failure is never silent. False when
// it could not be opened.
bool OpenOrReport(QWidget* parent, const QString& target);

// The message box the real desktop shows on a screen of that available height: a text that
// would make the box taller scrolls inside it.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text,
                                            const QString& caption, CDesktop::Buttons buttons,
                                            CDesktop::Icon icon, int screenHeight);

// The real desktop: Qt's message boxes, file dialogs and QDesktopServices.
class CRealDesktop : public CDesktop {
public:
    Answer MessageBox(QWidget* parent, const QString& text, const QString& caption, Buttons buttons,
                      Icon icon) override;
    bool Open(const QString& target) override;
    QString ChooseFolder(QWidget* parent, const QString& caption,
                         const QString& startFolder) override;
    QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& startFolder,
                           const QString& filter) override;
    bool IsReadOnlyOpticalMedium(const QString& folder) override;
};
