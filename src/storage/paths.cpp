#include "storage/paths.hpp"

#include <algorithm>

#include "storage/file_names.hpp"

std::string file_form(std::string_view path) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string command_form(std::string_view path) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::string backup_path(std::string_view path) {
    // The path is split at its first folder separator: the head names a built-in dictionary
    // when it holds its name anywhere, else the file's name is what follows the separator.
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const bool built_in = head.find(main_dictionary) != std::string_view::npos ||
                          head.find(important_words_dictionary) != std::string_view::npos;
    const std::string_view name =
        slash == std::string_view::npos || built_in ? head : path.substr(slash + 1);
    return std::string(backup_folder) + "/" + std::string(name) + std::string(backup_extension);
}
