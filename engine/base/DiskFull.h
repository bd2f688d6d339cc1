#pragma once

#include <cerrno>

// Whether a system error says a file system has no room left: no space, or the user's quota
// used up. Unlike a failure of one file (a file-size limit, a refused name), it fails every
// write that follows, so a writer that meets it stops trying.
inline bool IsDiskFullError(int error) {
    return error == ENOSPC || error == EDQUOT;
}
