#pragma once

#include <functional>
#include <memory>

#include "SourceWizardResult.h"

class CMainFrame;
class CSourceWizard;

// What running the source wizard gives the main window: whether it ended with Finish and, if
// so, the source to load.
struct CSourceChoice {
    bool bFinished = false;
    CSourceWizardResult source;
};

// Runs the source wizard; replaceable in the main window so that a test can answer it.
using SourceWizardRunner = std::function<CSourceChoice(CMainFrame&)>;

// The source wizard over the main window, whose help topics its links open.
std::unique_ptr<CSourceWizard> MakeSourceWizard(CMainFrame& frame);
// Runs that wizard modally.
CSourceChoice RunSourceWizard(CMainFrame& frame);
// What a wizard that has ended yields.
CSourceChoice ChoiceOf(const CSourceWizard& wizard);
