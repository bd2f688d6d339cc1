#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// A real desktop for a test: an X server of its own (Xvfb, on a display number it picks
// itself) with the openbox window manager, and the X utilities to ask what the window
// manager did with a window. Both servers end with the object.
class CWindowManagerDisplay {
public:
    static constexpr QSize kScreenSize{1600, 1000};

    // The programs the desktop needs that cannot be found, by name; empty when all are there.
    static QStringList MissingPrograms();

    CWindowManagerDisplay();
    ~CWindowManagerDisplay();
    // Why the desktop could not be started; empty once it runs.
    QString Failure() const { return m_strFailure; }
    // The environment for a program shown on this desktop (the xcb platform, a display, and
    // its settings and run-time folders in the desktop's own temporary folder).
    QProcessEnvironment Environment() const;
    QString SettingsFolder() const { return m_Home.filePath(QStringLiteral("config")); }

    // What the window manager says of a top-level window: whether it is maximised, and its
    // frame (title bar and borders included) in screen coordinates; false when it cannot say.
    struct CWindowReport {
        bool maximised = false;
        QRect frame;
    };
    bool Report(unsigned long window, CWindowReport& report) const;
    // Asks the window manager to restore a maximised window, as its restore button does.
    bool Restore(unsigned long window) const;

private:
    bool StartServer();
    bool StartWindowManager();
    // Runs an X utility on this display: its standard output, or nothing when it failed or
    // did not end in time.
    std::optional<QString> Run(const QString& program, const QStringList& arguments,
                               int timeoutMs = 20000) const;

    QTemporaryDir m_Home;
    QString m_strDisplay;
    QProcess m_Server;
    QProcess m_WindowManager;
    QString m_strFailure;
};
