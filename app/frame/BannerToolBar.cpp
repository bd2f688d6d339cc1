#include "BannerToolBar.h"

#include <QPainter>

CBannerPlacement PlaceBanner(int width, int height) {
    const int top = height - CBannerToolBar::kBannerHeight;
    if (width <= 400) return {QRect(0, top, width, CBannerToolBar::kBannerHeight), QRect()};
    return {QRect(0, top, width - CBannerToolBar::kPictureWidth, CBannerToolBar::kBannerHeight),
            QRect(width - CBannerToolBar::kPictureWidth, top, CBannerToolBar::kPictureWidth,
                  CBannerToolBar::kBannerHeight)};
}

CBannerToolBar::CBannerToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent),
      m_Picture(QStringLiteral(":/images/banner-right.png")),
      m_Strip(QStringLiteral(":/images/banner-strip.png")) {}

void CBannerToolBar::SetBannerShown(bool shown) {
    m_bBanner = shown;
    update();
}

void CBannerToolBar::paintEvent(QPaintEvent* event) {
    QToolBar::paintEvent(event);
    if (!m_bBanner) return;
    QPainter painter(this);
    const CBannerPlacement place = PlaceBanner(width(), height());
    if (place.strip.width() > 0 && !m_Strip.isNull()) painter.drawPixmap(place.strip, m_Strip);
    if (place.picture.isValid() && !m_Picture.isNull())
        painter.drawPixmap(place.picture.topLeft(), m_Picture);
}
