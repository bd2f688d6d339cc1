/*
 * Stacks the banner above the check-box tree in a vertical layout with no margins or spacing; both
 * are children of this widget.
 */
#include "TormeshLeftTreeView.h"

#include <QVBoxLayout>

#include "ViewBanner.h"

CTormeshLeftTreeView::CTormeshLeftTreeView(QWidget* parent)
    : QWidget(parent),
      m_pBanner(new CViewBanner(QStringLiteral("SharePoint Folders"), this)),
      m_pTree(new CQtTreeCtrl(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pBanner);
    layout->addWidget(m_pTree);
}
