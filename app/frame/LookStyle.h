#pragma once

#include <QProxyStyle>

// The widget style of a look: the look's Qt style, with every enabled check box and round
// button outlined in a colour that stands out by at least 3 to 1 from the box and from what
// lies around it, a selected row included, and a selected row's expand arrow in the selected
// text's colour. Fusion takes the outline from the window colour, which on a white or a dark
// base leaves an unticked box all but unseen, and an unticked box is what Save reads as "not
// chosen".
class CLookStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit CLookStyle(const QString& baseStyleName);

    // The Qt style the look is built on ("Fusion", "Windows").
    QString BaseStyleName() const { return m_strBaseStyleName; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    QString m_strBaseStyleName;
};
