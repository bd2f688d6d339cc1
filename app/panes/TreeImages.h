#pragma once

#include <QIcon>
#include <QPixmap>
#include <map>
#include <utility>
#include <vector>

// The tree's image strip (65 images of 16 by 16 pixels, drawn for this program) cut into
// images; an item shows its image, and its selected image while it is the selected item.
class CTreeImages {
public:
    CTreeImages();

    // The icon of an (image, selected image) pair; empty for indexes outside the strip.
    QIcon Icon(int image, int selectedImage) const;
    int GetImageCount() const { return static_cast<int>(m_Images.size()); }

private:
    std::vector<QPixmap> m_Images;
    mutable std::map<std::pair<int, int>, QIcon> m_Icons;
};
