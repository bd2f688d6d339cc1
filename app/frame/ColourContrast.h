#pragma once

#include <QColor>

// The contrast ratio of two colours as the Web Content Accessibility Guidelines define it, from
// 1 (the same luminance) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b);
