#include "FileSizeSignal.h"

#include <csignal>

void IgnoreFileSizeSignal() {
    // Systems without file-size limits have no such signal.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
