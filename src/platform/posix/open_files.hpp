// Link confinement and opens that never block, for the POSIX file code of this folder.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.hpp"

namespace platform {

// Closes a descriptor on every path out of a function.
class Descriptor {
  public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : descriptor_(other.release()) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    int release() { return std::exchange(descriptor_, -1); }

  private:
    int descriptor_;
};

// The cause that an errno value gives.
FileError error_of(int error);

// The folder part of an on-disk path: "." when it has none.
std::string folder_of(const std::string& path);

// The on-disk file that `path` leads to, its links followed. A relative path with a folder
// part must lead to a file directly in that folder (FileError::outside otherwise).
std::optional<std::string> target_of(std::string_view path, FileError& error);

// Opens the on-disk `target` (its links already followed) when it is a regular file, without
// blocking on what it turns out to be; the descriptor is blocking again when given back.
Descriptor open_regular(const std::string& target, int flags, FileError& error);

// The stamp of the file that `info` describes.
FileStamp stamp_of(const struct stat& info);

}  // namespace platform
