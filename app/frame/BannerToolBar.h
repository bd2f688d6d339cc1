#pragma once

#include <QPixmap>
#include <QRect>
#include <QToolBar>

// Where the banner bitmaps go on a toolbar of width by height: the 29 by 71 strip stretched
// across the left, and the 500 by 71 picture at the right end, both with their bottom edge on
// the toolbar's. Up to 400 pixels only the strip is drawn, stretched to the whole width; a
// rectangle of no width is not drawn.
struct CBannerPlacement {
    QRect strip;
    QRect picture;
};
CBannerPlacement PlaceBanner(int width, int height);

// The main toolbar, which paints the program's banner behind its buttons in the looks that
// ask for it.
class CBannerToolBar : public QToolBar {
public:
    static constexpr int kPictureWidth = 500;
    static constexpr int kStripWidth = 29;
    static constexpr int kBannerHeight = 71;
    // Where the picture's title begins: left of it the picture is only its gradient.
    static constexpr int kPictureTitleLeft = 120;

    CBannerToolBar(const QString& title, QWidget* parent = nullptr);
    void SetBannerShown(bool shown);
    bool IsBannerShown() const { return m_bBanner; }
    // With the banner, wide enough for every button and, right of them, the picture's title,
    // which would otherwise be drawn under the buttons.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_Picture;
    QPixmap m_Strip;
    bool m_bBanner = false;
};
