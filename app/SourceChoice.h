#pragma once

#include <functional>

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

// Runs the source wizard modally over the main window, whose help topics its links open.
CSourceChoice RunSourceWizard(CMainFrame& frame);
// What a wizard that has ended yields.
CSourceChoice ChoiceOf(const CSourceWizard& wizard);
