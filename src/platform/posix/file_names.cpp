#include "platform/files.hpp"

namespace platform {

// Every byte but '/' and NUL may be part of a name; its length is counted in bytes of UTF-8,
// as every common POSIX file system counts it.
FileNameCheck check_file_name(std::string_view name) {
    constexpr std::size_t name_limit = 255;
    return native_path(name).size() <= name_limit ? FileNameCheck::usable : FileNameCheck::too_long;
}

}  // namespace platform
