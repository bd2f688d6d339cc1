/*
 * Stacks the banner above a report list that draws its icons from CFileIconList::System(), in a
 * vertical layout with no margins or spacing.
 */
#include "TormeshRightListView.h"

#include <QVBoxLayout>

#include "FileIconList.h"
#include "ViewBanner.h"

CTormeshRightListView::CTormeshRightListView(QWidget* parent)
    : QWidget(parent),
      m_pBanner(new CViewBanner(QStringLiteral("Folder Contents"), this)),
      m_pList(new CSortMFCListCtrl(CFileIconList::System(), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pBanner);
    layout->addWidget(m_pList);
}
