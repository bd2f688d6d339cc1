#pragma once

#include <QProgressBar>

#include "SqlDataContainer.h"

// The engine's and the live builders' progress bar over a Qt progress bar.
class CProgressBarAdapter : public IProgressBar {
public:
    explicit CProgressBarAdapter(QProgressBar& bar) : m_Bar(bar) {}
    void SetRange(int maximum) override { m_Bar.setRange(0, std::max(maximum, 0)); }
    void SetPos(int position) override { m_Bar.setValue(position); }

private:
    QProgressBar& m_Bar;
};
