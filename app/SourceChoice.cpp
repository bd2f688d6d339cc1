#include "SourceChoice.h"

#include "MainFrame.h"
#include "SourceWizard.h"

CSourceChoice RunSourceWizard(CMainFrame& frame) {
    CSourceWizard wizard(&frame);
    QObject::connect(&wizard, &CSourceWizard::helpTopicRequested, &frame,
                     [&frame](int topic) { frame.OnShowHelpTopic(topic); });
    wizard.exec();
    return ChoiceOf(wizard);
}

CSourceChoice ChoiceOf(const CSourceWizard& wizard) {
    CSourceChoice choice;
    choice.bFinished = wizard.result() == QDialog::Accepted;
    if (choice.bFinished) choice.source = wizard.GetResult();
    return choice;
}
