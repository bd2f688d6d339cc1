#pragma once

#include <QLabel>
#include <QString>
#include <QWizardPage>

#include "MYBCGPURLLinkButton.h"

class QVBoxLayout;

// What the three pages of the source wizard share: the white page with its blue instruction
// and help link above the page's own controls, the sheet caption set whenever the page becomes
// current, and plain message boxes for refusals. The controls keep the order and grouping the
// pages were drawn with, in layouts sized from their texts, so that no text is cut at any font.
class CWizardPage : public QWizardPage {
    Q_OBJECT
public:
    // The page's sheet caption, its instruction and its help topic.
    CWizardPage(const QString& caption, const QString& instruction, int helpTopic,
                QWidget* parent = nullptr);

    // Runs every time the page becomes the wizard's current page.
    virtual void OnSetActive();

signals:
    // The user asked for the help topic of this step.
    void helpTopicRequested(int topic);

protected:
    // The page's column below the instruction and the help link, for its own controls.
    QVBoxLayout& Content() const { return *m_pContent; }
    // A static text of the page, bold when the page draws it so.
    QLabel* MakeLabel(const QString& text, bool bold);
    // A width for an edit or a list that holds about that many characters of the page's font.
    int FieldWidth(int characters) const;
    // The indent of controls that belong to the one above them.
    int Indent() const;
    // A refusal or a report in a plain message box (OK only, no icon).
    void ShowMessage(const QString& text);

    QLabel* m_pInstruction;
    CMYBCGPURLLinkButton* m_pHelpLink;

private:
    QString m_strCaption;
    QVBoxLayout* m_pContent;
};

// A copy of the font in bold.
QFont BoldFont(QFont font);
