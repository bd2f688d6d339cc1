#pragma once

#include <QDialog>

// "About Plivon for SharePoint Server": the banner, the program's icon, what it does, OK.
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
