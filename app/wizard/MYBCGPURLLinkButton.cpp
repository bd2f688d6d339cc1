#include "MYBCGPURLLinkButton.h"

#include <QMouseEvent>

CMYBCGPURLLinkButton::CMYBCGPURLLinkButton(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
}

void CMYBCGPURLLinkButton::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
