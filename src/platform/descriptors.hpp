// The operations on an open file's descriptor that each system does its own way
// (platform/posix/open_files.cpp, platform/windows/open_files.cpp). File's buffered reads and its
// all-or-nothing append are built on them once, in platform/files.cpp, and so are the whole-file
// writes of platform/replace_file.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files.hpp"

namespace platform {

// Reads up to `count` bytes at `offset`, leaving the descriptor's own position (the end, for
// appends) alone. Fewer bytes at the end of the file; 0 there and on an error.
std::size_t read_descriptor_at(int descriptor, std::uint64_t offset, char* data, std::size_t count);

// Writes all of `bytes` at the descriptor's position; false when any of them could not be.
bool write_descriptor(int descriptor, std::string_view bytes);

// Puts what was written to the descriptor on the disk.
bool sync_descriptor(int descriptor);

// Cuts the file back to `size` bytes; a failure leaves it as it is and gives false.
bool cut_descriptor(int descriptor, std::uint64_t size);

// The size of the open file now, in bytes; 0 when it cannot be told.
std::uint64_t descriptor_size(int descriptor);

// Closes the descriptor (nothing for -1) and reports whether the close succeeded.
bool close_descriptor(int descriptor);

// The descriptor of an open file, for the file code of the platform layer.
int descriptor_of(const File& file);

}  // namespace platform
