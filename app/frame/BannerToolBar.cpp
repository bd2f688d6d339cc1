#include "BannerToolBar.h"

#include <QPainter>
#include <algorithm>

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
    updateGeometry();
    update();
}

QSize CBannerToolBar::minimumSizeHint() const {
    QSize least = QToolBar::minimumSizeHint();
    if (m_bBanner)
        least.setWidth(
            std::max(least.width(), sizeHint().width() + kPictureWidth - kPictureTitleLeft));
    return least;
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
