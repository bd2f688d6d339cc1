#include "ViewBanner.h"

#include <QPainter>

CViewBanner::CViewBanner(const QString& caption, QWidget* parent)
    : QWidget(parent), m_strCaption(caption) {
    setFixedHeight(kHeight);
}

void CViewBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 166));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    const QRect text = rect().adjusted(5, 3, 0, 0);
    const QString shown = QFontMetrics(bold).elidedText(m_strCaption, Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}
