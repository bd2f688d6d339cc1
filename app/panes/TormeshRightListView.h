#pragma once

#include <QWidget>

#include "SortMFCListCtrl.h"

class CViewBanner;

// The right pane: the "Folder Contents" banner over the report list, whose rows show icons of
// the process-wide small-icon list.
class CTormeshRightListView : public QWidget {
public:
    explicit CTormeshRightListView(QWidget* parent = nullptr);

    CSortMFCListCtrl& GetControl() { return *m_pList; }
    CViewBanner& GetBanner() { return *m_pBanner; }

private:
    CViewBanner* m_pBanner;
    CSortMFCListCtrl* m_pList;
};
