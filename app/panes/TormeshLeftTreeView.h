#pragma once

#include <QWidget>

#include "QtTreeCtrl.h"

class CViewBanner;

// The left pane: the "SharePoint Folders" banner over the check-box tree.
class CTormeshLeftTreeView : public QWidget {
public:
    explicit CTormeshLeftTreeView(QWidget* parent = nullptr);

    CQtTreeCtrl& GetControl() { return *m_pTree; }
    CViewBanner& GetBanner() { return *m_pBanner; }

private:
    CViewBanner* m_pBanner;
    CQtTreeCtrl* m_pTree;
};
