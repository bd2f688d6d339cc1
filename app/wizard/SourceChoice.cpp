#include "SourceChoice.h"

#include "SourceWizard.h"

std::unique_ptr<CSourceWizard> MakeSourceWizard(QWidget* parent, HelpTopicRequest showHelpTopic) {
    auto wizard = std::make_unique<CSourceWizard>(parent);
    QObject::connect(wizard.get(), &CSourceWizard::helpTopicRequested, wizard.get(),
                     [showHelpTopic = std::move(showHelpTopic)](int topic) {
                         if (showHelpTopic) showHelpTopic(topic);
                     });
    return wizard;
}

CSourceChoice RunSourceWizard(QWidget* parent, HelpTopicRequest showHelpTopic) {
    const std::unique_ptr<CSourceWizard> wizard =
        MakeSourceWizard(parent, std::move(showHelpTopic));
    wizard->exec();
    return ChoiceOf(*wizard);
}

CSourceChoice ChoiceOf(const CSourceWizard& wizard) {
    CSourceChoice choice;
    choice.bFinished = wizard.result() == QDialog::Accepted;
    if (choice.bFinished) choice.source = wizard.GetResult();
    return choice;
}
