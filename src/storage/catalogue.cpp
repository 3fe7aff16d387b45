#include "storage/catalogue.hpp"

#include "platform/files.hpp"

void tidy_catalogue(std::uint64_t threshold) {
    const auto size = platform::file_size(catalogue_file);
    if (size && *size <= threshold) platform::delete_file(catalogue_file);
}
