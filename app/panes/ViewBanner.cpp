/*
 * Paints a light-yellow band with the caption in the widget's font made bold, 5 pixels in from the
 * left, elided at the right when too narrow.
 */
#include "ViewBanner.h"

#include <QPainter>
#include <algorithm>

CViewBanner::CViewBanner(const QString& caption, QWidget* parent)
    : QWidget(parent), m_strCaption(caption) {
    // The drawn height, or more where the bold caption needs it.
    QFont bold = font();
    bold.setBold(true);
    // Example: a bold font 14 pixels high needs 14 + 3 + 2 = 19, so the height stays 20; a font 18
    // pixels high gives 23.
    setFixedHeight(std::max(kHeight, QFontMetrics(bold).height() + kCaptionTop + 2));
}

void CViewBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 166));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    const QRect text = rect().adjusted(5, kCaptionTop, 0, 0);
    const QString shown = QFontMetrics(bold).elidedText(m_strCaption, Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}
