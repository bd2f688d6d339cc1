#pragma once

#include <QString>
#include <QWidget>

// The 20-pixel light-yellow band with a bold caption above the tree and the list.
class CViewBanner : public QWidget {
public:
    // Its height at the usual font sizes; a larger font makes it higher.
    static constexpr int kHeight = 20;

    CViewBanner(const QString& caption, QWidget* parent = nullptr);
    QString Caption() const { return m_strCaption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kCaptionTop = 3;
    QString m_strCaption;
};
