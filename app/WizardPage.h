#pragma once

#include <QLabel>
#include <QString>
#include <QWizardPage>

#include "MYBCGPURLLinkButton.h"

// What the three pages of the source wizard share: the white page with its blue instruction
// and help link, controls placed in dialog units as the pages were drawn, the sheet caption
// set whenever the page becomes current, and plain message boxes for refusals.
class CWizardPage : public QWizardPage {
    Q_OBJECT
public:
    // The page's size in dialog units, its sheet caption, its instruction and its help topic.
    CWizardPage(int widthDlu, int heightDlu, const QString& caption, const QString& instruction,
                int helpTopic, QWidget* parent = nullptr);

    // Runs every time the page becomes the wizard's current page.
    virtual void OnSetActive();

    // The controls stand where the dialog drew them, without a layout: the page asks for the
    // dialog's size.
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSizeHint() const override { return minimumSize(); }

signals:
    // The user asked for the help topic of this step.
    void helpTopicRequested(int topic);

protected:
    // Places a control at its position and size in dialog units of the page's font.
    void Place(QWidget* control, int x, int y, int width, int height) const;
    // A static text, bold when the page draws it so.
    QLabel* AddLabel(const QString& text, int x, int y, int width, int height, bool bold);
    // A refusal or a report in a plain message box (OK only, no icon).
    void ShowMessage(const QString& text);

    // Placed by each page where its dialog has them.
    QLabel* m_pInstruction;
    CMYBCGPURLLinkButton* m_pHelpLink;

private:
    int DluToPixelsX(int dlu) const;
    int DluToPixelsY(int dlu) const;

    QString m_strCaption;
    int m_nBaseUnitX;
    int m_nBaseUnitY;
};

// A copy of the font in bold.
QFont BoldFont(QFont font);
