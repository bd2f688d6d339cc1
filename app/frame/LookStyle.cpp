#include "LookStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

#include "ColourContrast.h"

namespace {

// Somewhat above the 3 to 1 asked of the parts of controls, so that rounding to whole colour
// values never brings a mix below it.
constexpr double kOutlineContrast = 3.2;
constexpr int kMixSteps = 64;

QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// The colour of a box's outline: the text colour mixed into the base only as far as it takes to
// reach the contrast against the base inside the box and the window around it.
QColor PartOutlineColour(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::Text);
    for (int step = 1; step < kMixSteps; ++step) {
        const QColor mix = Mix(base, text, static_cast<double>(step) / kMixSteps);
        if (Contrast(mix, base) >= kOutlineContrast && Contrast(mix, window) >= kOutlineContrast)
            return mix;
    }
    return text;
}

}  // namespace

CLookStyle::CLookStyle(const QString& baseStyleName)
    : QProxyStyle(QStyleFactory::create(baseStyleName)), m_strBaseStyleName(baseStyleName) {}

void CLookStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Item views draw their check boxes through this element too.
    if (element != PE_IndicatorCheckBox || !(option->state & State_Enabled)) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(PartOutlineColour(option->palette), 0));
    // The box's outermost ring of pixels, where the styles draw its edge.
    painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}
