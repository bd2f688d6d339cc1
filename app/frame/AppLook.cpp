#include "AppLook.h"

#include <QApplication>

#include "LookStyle.h"

namespace {

// Every text and link colour keeps a contrast of at least 4.5 to 1 against the background it
// is drawn on, in each look: selected text is black on a light highlight, white on a dark one.
QPalette LightPalette(const QColor& window, const QColor& highlight) {
    QPalette palette(window.darker(108), window);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText,
                     highlight.lightness() > 150 ? QColor(Qt::black) : QColor(Qt::white));
    palette.setColor(QPalette::Link, QColor(0, 0, 238));
    palette.setColor(QPalette::LinkVisited, QColor(85, 26, 139));
    return palette;
}

QPalette DarkPalette() {
    QPalette palette(QColor(64, 64, 64), QColor(45, 45, 48));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    palette.setColor(QPalette::Text, QColor(235, 235, 235));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    palette.setColor(QPalette::Highlight, QColor(45, 90, 150));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The links of the "Document List" are light blue on the dark grid.
    palette.setColor(QPalette::Link, QColor(120, 180, 255));
    palette.setColor(QPalette::LinkVisited, QColor(200, 160, 255));
    palette.setColor(QPalette::ToolTipBase, QColor(64, 64, 64));
    palette.setColor(QPalette::ToolTipText, QColor(235, 235, 235));
    palette.setColor(QPalette::BrightText, Qt::white);
    return palette;
}

CAppLookStyle Office2007(unsigned look) {
    switch (look) {
        case 216:
            return {QStringLiteral("Fusion"), DarkPalette(), true};
        case 217:
            return {QStringLiteral("Fusion"),
                    LightPalette(QColor(229, 233, 238), QColor(90, 100, 120)), true};
        case 218:
            return {QStringLiteral("Fusion"),
                    LightPalette(QColor(207, 231, 233), QColor(25, 110, 120)), true};
        default:
            return {QStringLiteral("Fusion"),
                    LightPalette(QColor(213, 228, 242), QColor(44, 94, 160)), true};
    }
}

}  // namespace

CAppLookStyle AppLookStyle(unsigned look, unsigned lastOffice2007Look) {
    switch (look) {
        case 210:
            return {QStringLiteral("Windows"),
                    LightPalette(QColor(212, 208, 200), QColor(10, 36, 106)), false};
        case 211:
            return {QStringLiteral("Fusion"),
                    LightPalette(QColor(246, 245, 242), QColor(49, 106, 197)), false};
        case 212:
            return {QStringLiteral("Windows"),
                    LightPalette(QColor(236, 233, 216), QColor(49, 106, 197)), false};
        case 213:
            return {QStringLiteral("Fusion"),
                    LightPalette(QColor(195, 218, 249), QColor(251, 230, 148)), false};
        case 214:
            return {QStringLiteral("Fusion"),
                    LightPalette(QColor(240, 240, 234), QColor(51, 94, 168)), false};
        case 215:
        case 216:
        case 217:
        case 218:
            return Office2007(look);
        default:
            return Office2007(lastOffice2007Look);
    }
}

void ApplyAppLookStyle(const CAppLookStyle& style) {
    const auto* current = qobject_cast<const CLookStyle*>(QApplication::style());
    if (!current || current->BaseStyleName() != style.styleName)
        QApplication::setStyle(new CLookStyle(style.styleName));
    QApplication::setPalette(style.palette);
}
