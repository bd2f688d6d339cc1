#pragma once

// The stop poll of every long loop: called with 0 and its context, true when the run must stop.
using StopCallback = bool (*)(int, void*);
