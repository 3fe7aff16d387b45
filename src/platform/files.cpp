// The parts of files.hpp that are the same on every system; the rest is in
// platform/posix/files.cpp and platform/windows/files.cpp.
#include "platform/files.hpp"

#include <utility>

#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/system.hpp"
#include "platform/write_steps.hpp"

namespace platform {
namespace {

std::function<bool(WriteStep, std::string_view)>& fault_hook() {
    static std::function<bool(WriteStep, std::string_view)> hook;
    return hook;
}

}  // namespace

std::string native_path(std::string_view path) {
    std::string native;
    native.reserve(path.size() * 2);
    for (const char byte : path) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == '/' || code == '\\') {
            native += native_folder_separator;
        } else if (code < 0x80) {
            native += byte;
        } else {
            append_utf8(native, cp852_glyphs[code]);
        }
    }
    return native;
}

bool step_allowed(WriteStep step, std::string_view path) {
    return !fault_hook() || fault_hook()(step, path);
}

void set_write_fault_hook(std::function<bool(WriteStep, std::string_view)> hook) {
    fault_hook() = std::move(hook);
}

std::optional<File> File::open(std::string_view path, Mode mode) {
    FileError error = FileError::none;
    return open_file(path, mode, error);
}

std::size_t File::read(void* data, std::size_t count) {
    const std::size_t done = read_at(position_, data, count);
    position_ += done;
    return done;
}

int File::get() {
    unsigned char byte = 0;
    return read(&byte, 1) == 1 ? byte : -1;
}

std::optional<std::string> read_file(std::string_view path) {
    FileError error = FileError::none;
    return read_file(path, error);
}

std::optional<std::string> read_file(std::string_view path, FileError& error) {
    auto file = open_file(path, File::Mode::read, error);
    if (!file) return std::nullopt;
    std::string content(static_cast<std::size_t>(file->size()), '\0');
    content.resize(file->read(content.data(), content.size()));
    return content;
}

bool file_exists(std::string_view path) {
    return file_size(path).has_value();
}

bool replace_file(std::string_view path, std::string_view bytes) {
    FileError error = FileError::none;
    return replace_file(path, bytes, error);
}

bool copy_file(std::string_view from, std::string_view to) {
    FileError error = FileError::none;
    return copy_file(from, to, error);
}

bool delete_file(std::string_view path) {
    FileError error = FileError::none;
    if (remove_file(path, error)) return true;
    report_failed_deletion(path, error);
    return false;
}

void report_failed_deletion(std::string_view path, FileError error) {
    std::string report;
    if (error == FileError::missing) {
        report = "Nie można odnaleźć pliku "_cp852;
    } else if (error == FileError::denied) {
        report = "Brak dostępu do pliku "_cp852;
    } else {
        report = "Nie można usunąć pliku "_cp852;
    }
    report += path;
    report += '\n';
    print(report);
}

}  // namespace platform
