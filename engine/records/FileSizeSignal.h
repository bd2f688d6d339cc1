#pragma once

// Makes a write past the process's file-size limit (ulimit -f) fail like a write to a full
// disk. Left to the default, the system kills the process at that write (SIGXFSZ) with no word
// said and its working files left behind. Called at the start of the program and of each
// benchmark that writes files.
void IgnoreFileSizeSignal();
