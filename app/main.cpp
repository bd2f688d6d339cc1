#include <QApplication>

#include "PlivonApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CplivonforsharepointApp app;
    if (!app.InitInstance()) return 1;
    return QApplication::exec();
}
