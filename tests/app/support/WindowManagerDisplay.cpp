#include "WindowManagerDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr int kStartMs = 20000;
constexpr int kAttempts = 3;
constexpr int kWindowManagerStartMs = 8000;
constexpr int kPollMs = 50;
constexpr int kQuestionMs = 2000;
const QStringList kPrograms = {QStringLiteral("Xvfb"), QStringLiteral("openbox"),
                               QStringLiteral("wmctrl"), QStringLiteral("xprop"),
                               QStringLiteral("xwininfo")};

// The first whole number after the label in a utility's report ("Width: 1280").
std::optional<int> NumberAfter(const QString& text, const QString& label) {
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(R"(\s*(-?\d+))"))
            .match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}

void EndProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

QStringList CWindowManagerDisplay::MissingPrograms() {
    QStringList missing;
    for (const QString& program : kPrograms)
        if (QStandardPaths::findExecutable(program).isEmpty()) missing << program;
    return missing;
}

CWindowManagerDisplay::CWindowManagerDisplay() {
    QDir home(m_Home.path());
    home.mkpath(QStringLiteral("config"));
    home.mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Now and then a new desktop does not come up (the server or the window manager stalls
    // at start, seen under load); a fresh one is started in its place.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (StartServer() && StartWindowManager()) {
            m_strFailure.clear();
            return;
        }
        m_strFailure =
            QStringLiteral("attempt %1 of %2: %3").arg(attempt).arg(kAttempts).arg(m_strFailure);
        EndProcess(m_WindowManager);
        EndProcess(m_Server);
    }
}

CWindowManagerDisplay::~CWindowManagerDisplay() {
    EndProcess(m_WindowManager);
    EndProcess(m_Server);
}

bool CWindowManagerDisplay::StartServer() {
    // The server writes the display number it took, once it accepts connections.
    m_Server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(kScreenSize.width()).arg(kScreenSize.height()),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QDeadlineTimer deadline(kStartMs);
    QByteArray output;
    while (!output.contains('\n') && !deadline.hasExpired() &&
           m_Server.state() != QProcess::NotRunning) {
        m_Server.waitForReadyRead(kPollMs);
        output += m_Server.readAllStandardOutput();
    }
    bool isNumber = false;
    const int display = output.trimmed().toInt(&isNumber);
    if (!output.contains('\n') || !isNumber) {
        m_strFailure = QStringLiteral("Xvfb did not start: ") + m_Server.readAllStandardError();
        return false;
    }
    m_strDisplay = QStringLiteral(":%1").arg(display);
    return true;
}

bool CWindowManagerDisplay::StartWindowManager() {
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("HOME"), m_Home.path());
    m_WindowManager.setProcessEnvironment(environment);
    m_WindowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // The window manager is ready once it names itself on the root window. Each question has
    // a short time of its own, so that one that hangs leaves time for the next.
    const QDeadlineTimer deadline(kWindowManagerStartMs);
    QString answer;
    while (!deadline.hasExpired() && m_WindowManager.state() != QProcess::NotRunning) {
        answer = Run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}, kQuestionMs)
                     .value_or(QStringLiteral("(no answer)"));
        if (answer.contains(QStringLiteral("Openbox"))) return true;
        QThread::msleep(kPollMs);
    }
    const QString state =
        m_WindowManager.state() == QProcess::NotRunning
            ? QStringLiteral("ended with exit code %1").arg(m_WindowManager.exitCode())
            : QStringLiteral("still running after %1 ms").arg(kWindowManagerStartMs);
    m_strFailure = QStringLiteral(
                       "openbox did not start: it %1 and wrote \"%2\"; wmctrl -m last "
                       "answered \"%3\"; Xvfb on %4 wrote \"%5\"")
                       .arg(state, QString::fromLocal8Bit(m_WindowManager.readAllStandardError()),
                            answer.trimmed(), m_strDisplay,
                            QString::fromLocal8Bit(m_Server.readAllStandardError()));
    return false;
}

QProcessEnvironment CWindowManagerDisplay::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), SettingsFolder());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_Home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       m_Home.filePath(QStringLiteral("runtime")));
    return environment;
}

std::optional<QString> CWindowManagerDisplay::Run(const QString& program,
                                                  const QStringList& arguments,
                                                  int timeoutMs) const {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool CWindowManagerDisplay::Report(unsigned long window, CWindowReport& report) const {
    const QString id = QStringLiteral("0x%1").arg(window, 0, 16);
    const QString properties =
        Run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE"),
                                      QStringLiteral("_NET_FRAME_EXTENTS")})
            .value_or(QString());
    const QString placement =
        Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).value_or(QString());
    const auto x = NumberAfter(placement, QStringLiteral("Absolute upper-left X:"));
    const auto y = NumberAfter(placement, QStringLiteral("Absolute upper-left Y:"));
    const auto width = NumberAfter(placement, QStringLiteral("Width:"));
    const auto height = NumberAfter(placement, QStringLiteral("Height:"));
    // Left, right, top and bottom, as the window manager drew them.
    const QRegularExpressionMatch extents =
        QRegularExpression(
            QStringLiteral(R"(_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+))"))
            .match(properties);
    if (!x || !y || !width || !height || !extents.hasMatch()) return false;
    report.maximised = properties.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                       properties.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    report.frame =
        QRect(*x, *y, *width, *height)
            .marginsAdded(QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(),
                                   extents.captured(2).toInt(), extents.captured(4).toInt()));
    return true;
}

bool CWindowManagerDisplay::Restore(unsigned long window) const {
    return Run(QStringLiteral("wmctrl"),
               {QStringLiteral("-i"), QStringLiteral("-r"),
                QStringLiteral("0x%1").arg(window, 0, 16), QStringLiteral("-b"),
                QStringLiteral("remove,maximized_vert,maximized_horz")})
        .has_value();
}
