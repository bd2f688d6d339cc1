// The main window as the program shows it at start, run by WindowStateTest under a real X
// server and window manager: shows the window with the saved state, says on its standard
// output when it is mapped (its X window id), and reads commands on its standard input:
//   grab <file>  saves a picture of the whole screen, window manager's frame included;
//   close        closes the window as the user does (the question answered Yes), saving its state.
// The settings are read from and written to $XDG_CONFIG_HOME.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <string>

#include "MainFrame.h"
#include "PlivonApp.h"
#include "ScriptedDesktop.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CScriptedDesktop desktop;
    // Started as the program starts, under its settings' names; the first wizard is closed.
    CplivonforsharepointApp app;
    app.m_RunSourceWizard = [](CMainFrame&) { return CSourceChoice{}; };
    if (!app.InitInstance()) return 2;
    CMainFrame& frame = *app.GetMainWnd();
    if (!QTest::qWaitForWindowExposed(&frame, 10000)) return 2;
    std::printf("mapped %llu\n", static_cast<unsigned long long>(frame.winId()));
    std::fflush(stdout);

    QSocketNotifier commands(0, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command) || command == "close") {
            commands.setEnabled(false);
            frame.close();
            QApplication::quit();
            return;
        }
        if (command.rfind("grab ", 0) == 0) {
            const bool saved = frame.screen()->grabWindow(0).save(
                QString::fromStdString(command.substr(5)), "PNG");
            std::printf("%s\n", saved ? "grabbed" : "not grabbed");
            std::fflush(stdout);
        }
    });
    return QApplication::exec();
}
