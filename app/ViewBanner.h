#pragma once

#include <QString>
#include <QWidget>

// The 20-pixel light-yellow band with a bold caption above the tree and the list.
class CViewBanner : public QWidget {
public:
    static constexpr int kHeight = 20;

    CViewBanner(const QString& caption, QWidget* parent = nullptr);
    QString Caption() const { return m_strCaption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strCaption;
};
