#include "SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    m_bMounted = ::mount("tmpfs", Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                         options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    // Detached at once even while a file below is open; the folder then goes with TempFolder.
    if (m_bMounted) ::umount2(Path().c_str(), MNT_DETACH);
}

void SmallFileSystem::Fill() {
    // Never the disk the temp folder is on.
    if (!m_bMounted) return;
    const int file = ::open((Path() / "filler").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (file < 0) return;
    const std::vector<char> block(4096);
    while (::write(file, block.data(), block.size()) > 0) {
    }
    ::close(file);
}
