#pragma once

#include <functional>
#include <memory>

#include "SourceWizardResult.h"

class CMainFrame;
class CSourceWizard;
class QWidget;

// What running the source wizard gives the main window: whether it ended with Finish and, if
// so, the source to load.
struct CSourceChoice {
    bool bFinished = false;
    CSourceWizardResult source;
};

// Runs the source wizard; replaceable in the main window so that a test can answer it.
using SourceWizardRunner = std::function<CSourceChoice(CMainFrame&)>;
// Opens a help topic: how the wizard's links ask for help.
using HelpTopicRequest = std::function<void(int topic)>;

// The source wizard over a parent window; its help links ask showHelpTopic.
std::unique_ptr<CSourceWizard> MakeSourceWizard(QWidget* parent, HelpTopicRequest showHelpTopic);
// Runs that wizard modally.
CSourceChoice RunSourceWizard(QWidget* parent, HelpTopicRequest showHelpTopic);
// What a wizard that has ended yields.
CSourceChoice ChoiceOf(const CSourceWizard& wizard);
