#include "SourceChoice.h"

#include "MainFrame.h"
#include "SourceWizard.h"

std::unique_ptr<CSourceWizard> MakeSourceWizard(CMainFrame& frame) {
    auto wizard = std::make_unique<CSourceWizard>(&frame);
    QObject::connect(wizard.get(), &CSourceWizard::helpTopicRequested, &frame,
                     [&frame](int topic) { frame.OnShowHelpTopic(topic); });
    return wizard;
}

CSourceChoice RunSourceWizard(CMainFrame& frame) {
    const std::unique_ptr<CSourceWizard> wizard = MakeSourceWizard(frame);
    wizard->exec();
    return ChoiceOf(*wizard);
}

CSourceChoice ChoiceOf(const CSourceWizard& wizard) {
    CSourceChoice choice;
    choice.bFinished = wizard.result() == QDialog::Accepted;
    if (choice.bFinished) choice.source = wizard.GetResult();
    return choice;
}
