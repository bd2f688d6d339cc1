#include "BusyAnimation.h"

#include <QPainter>

namespace {
constexpr int kSpokes = 12;
constexpr int kFrameMs = 80;
}  // namespace

CBusyAnimation::CBusyAnimation(QWidget* parent) : QWidget(parent) {
    setFixedSize(32, 32);
    m_Timer.setInterval(kFrameMs);
    connect(&m_Timer, &QTimer::timeout, this, [this] {
        m_nStep = (m_nStep + 1) % kSpokes;
        update();
    });
}

void CBusyAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        const int age = (m_nStep - spoke + kSpokes) % kSpokes;
        QColor colour(44, 94, 160);
        colour.setAlphaF(1.0 - age / static_cast<double>(kSpokes));
        painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -7), QPointF(0, -14));
        painter.rotate(360.0 / kSpokes);
    }
}

void CBusyAnimation::showEvent(QShowEvent*) {
    m_Timer.start();
}

void CBusyAnimation::hideEvent(QHideEvent*) {
    m_Timer.stop();
}
