#pragma once

#include <QTimer>
#include <QWidget>

// A small turning wheel that shows the program at work; it turns while it is visible.
class CBusyAnimation : public QWidget {
public:
    explicit CBusyAnimation(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_Timer;
    int m_nStep = 0;
};
