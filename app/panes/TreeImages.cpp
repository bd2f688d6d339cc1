/*
 * Cuts the strip into 16-pixel squares once, at construction, and builds icons lazily, caching one
 * per (image, selected image) pair.
 */
#include "TreeImages.h"

namespace {
constexpr int kImageSize = 16;
}

CTreeImages::CTreeImages() {
    const QPixmap strip(QStringLiteral(":/images/tree-strip.png"));
    // Only whole squares are taken: a strip 40 pixels wide gives images at x 0 and 16, and its
    // last 8 pixels are dropped.
    for (int x = 0; x + kImageSize <= strip.width(); x += kImageSize)
        m_Images.push_back(strip.copy(x, 0, kImageSize, kImageSize));
}

QIcon CTreeImages::Icon(int image, int selectedImage) const {
    const auto key = std::make_pair(image, selectedImage);
    const auto found = m_Icons.find(key);
    if (found != m_Icons.end()) return found->second;
    QIcon icon;
    const int count = GetImageCount();
    if (image >= 0 && image < count) icon.addPixmap(m_Images[image], QIcon::Normal);
    if (selectedImage >= 0 && selectedImage < count)
        icon.addPixmap(m_Images[selectedImage], QIcon::Selected);
    // Empty icons for out-of-range indexes are cached too.
    m_Icons.emplace(key, icon);
    return icon;
}
