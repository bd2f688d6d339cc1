#pragma once

#include "StopCallback.h"

// Process-wide engine flags, written and read on the one thread that runs the engine.
// Page format of the file being parsed: false SQL Server 2000, true SQL Server 2005/2008.
inline bool g_bFileVersion2005 = false;
// The answer of the most recent stop poll.
inline bool g_bStopParsing = false;

// Calls a stop poll (none means "go on"), keeps its answer in the stop flag and returns it.
inline bool PollStopCallback(StopCallback callback, void* context) {
    g_bStopParsing = callback ? callback(0, context) : false;
    return g_bStopParsing;
}
