// Where Debian's hunspell-pl keeps the Polish dictionary, and what may be read of it.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/polish_stems.hpp"

namespace platform {

std::optional<std::string> installed_polish_stems() {
    return std::string("/usr/share/hunspell/pl_PL");
}

bool readable_regular_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

}  // namespace platform
