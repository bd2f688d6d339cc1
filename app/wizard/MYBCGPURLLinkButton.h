#pragma once

#include <QLabel>

// The help link of the wizard pages: blue underlined text under a hand cursor that reports a
// click; the text is drawn by the label itself.
class CMYBCGPURLLinkButton : public QLabel {
    Q_OBJECT
public:
    explicit CMYBCGPURLLinkButton(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
