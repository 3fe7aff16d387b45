#include "platform/files.hpp"

namespace platform {

bool file_name_fits(std::string_view name) {
    constexpr std::size_t name_limit = 255;  // bytes, as every common POSIX file system counts
    return native_path(name).size() <= name_limit;
}

}  // namespace platform
