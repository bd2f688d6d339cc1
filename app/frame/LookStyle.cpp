#include "LookStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <vector>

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

// The colour of a box's or a round button's outline: the text colour mixed into the base only
// as far as it takes to reach the contrast against the base inside it and the window around it.
// On a selected row the selection lies around it too, unless the base inside stands out from
// the selection by itself.
QColor PartOutlineColour(const QStyleOption& option) {
    const QPalette& palette = option.palette;
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    std::vector<QColor> around = {base, palette.color(QPalette::Window)};
    const QColor highlight = palette.color(QPalette::Highlight);
    if ((option.state & QStyle::State_Selected) && Contrast(base, highlight) < kOutlineContrast)
        around.push_back(highlight);
    for (int step = 1; step < kMixSteps; ++step) {
        const QColor mix = Mix(base, text, static_cast<double>(step) / kMixSteps);
        if (std::all_of(around.begin(), around.end(), [&mix](const QColor& colour) {
                return Contrast(mix, colour) >= kOutlineContrast;
            }))
            return mix;
    }
    return text;
}

}  // namespace

CLookStyle::CLookStyle(const QString& baseStyleName)
    : QProxyStyle(QStyleFactory::create(baseStyleName)), m_strBaseStyleName(baseStyleName) {}

void CLookStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (element == PE_IndicatorBranch && (option->state & State_Selected)) {
        // The styles draw the arrow in the window's text colour, faint on a dark selection; it
        // takes the selected text's colour there.
        QStyleOption selected(*option);
        selected.palette.setColor(QPalette::WindowText,
                                  option->palette.color(QPalette::HighlightedText));
        QProxyStyle::drawPrimitive(element, &selected, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (!(option->state & State_Enabled)) return;
    // Item views draw their check boxes through this element too.
    const bool round = element == PE_IndicatorRadioButton;
    if (element != PE_IndicatorCheckBox && !round) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, round);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(PartOutlineColour(*option), round ? 1 : 0));
    // The box's or circle's outer ring of pixels, where the styles draw its edge.
    const QRectF ring = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (round)
        painter->drawEllipse(ring);
    else
        painter->drawRect(ring);
    painter->restore();
}
