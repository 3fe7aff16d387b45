// The parts of files.hpp that are the same on every system: paths, the open File, and the
// fault hook. Whole-file writes are in platform/replace_file.cpp; the per-system steps in
// platform/posix/ and platform/windows/.
#include "platform/files.hpp"

#include <algorithm>
#include <utility>

#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/descriptors.hpp"
#include "platform/system.hpp"
#include "platform/write_steps.hpp"

namespace platform {
namespace {

// How much a File reads ahead at a time.
constexpr std::size_t read_buffer_size = 64 * 1024;

// The static inside the function is built on the first call, so the hook exists whenever a write
// asks for it. The reference lets set_write_fault_hook assign to the same object that step_allowed
// reads.
std::function<bool(WriteStep, std::string_view)>& fault_hook() {
    static std::function<bool(WriteStep, std::string_view)> hook;
    return hook;
}

}  // namespace

std::string native_path(std::string_view path) {
    std::string native;
    // A guess, not a limit: accented letters take two bytes in UTF-8, box-drawing glyphs three,
    // and the string grows when needed.
    native.reserve(path.size() * 2);
    for (const char byte : path) {
        // Where char is signed, a byte from 128 up would be negative and index outside
        // cp852_glyphs.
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

bool names_windows_device(std::string_view name) {
    // Cuts at the first dot, not the last: "nul.tar.gz" leaves "nul", and "nul .txt" leaves "nul
    // ", whose blank the loop then drops. A name without a dot is taken whole.
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    // Only a to z are raised, by hand, so the locale plays no part and code page 852 letters stay
    // as they are.
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // The length test comes first, which keeps base[3] in range; it also lets "COM10" through as
    // an ordinary name.
    const bool numbered = base.size() == 4 &&
                          (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
                          base[3] <= '9';
    return numbered || base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" ||
           base == "CONIN$" || base == "CONOUT$";
}

bool step_allowed(WriteStep step, std::string_view path) {
    // The hook is tested before it is called, since calling an empty std::function throws.
    return !fault_hook() || fault_hook()(step, path);
}

void set_write_fault_hook(std::function<bool(WriteStep, std::string_view)> hook) {
    fault_hook() = std::move(hook);
}

File::File(int descriptor, std::string_view path) : descriptor_(descriptor), path_(path) {}

// The source is left with descriptor -1, so its destructor closes nothing and the descriptor keeps
// one owner.
File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      path_(std::move(other.path_)),
      position_(other.position_),
      buffer_(std::move(other.buffer_)),
      buffer_offset_(other.buffer_offset_) {}

File& File::operator=(File&& other) noexcept {
    // Without this test, assigning a File to itself would close its own descriptor.
    if (this != &other) {
        if (descriptor_ >= 0) close_descriptor(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
        position_ = other.position_;
        buffer_ = std::move(other.buffer_);
        buffer_offset_ = other.buffer_offset_;
    }
    return *this;
}

File::~File() {
    if (descriptor_ >= 0) close_descriptor(descriptor_);
}

// The File still owns the descriptor: it must not be closed by the caller or used after the File
// is gone.
int descriptor_of(const File& file) {
    return file.descriptor_;
}

std::uint64_t File::size() const {
    return descriptor_size(descriptor_);
}

// The buffer is stretched to full size to receive the bytes, then shrunk to those that came, so
// buffer_.size() is the count of valid bytes. False means that none came.
bool File::fill(std::uint64_t offset) {
    buffer_.resize(read_buffer_size);
    buffer_.resize(read_descriptor_at(descriptor_, offset, buffer_.data(), read_buffer_size));
    buffer_offset_ = offset;
    return !buffer_.empty();
}

// Serves what the buffer holds, then refills. With bytes 0 to 65535 buffered, 100 bytes at offset
// 65500 are 36 from the buffer and 64 after a fill at 65536.
std::size_t File::read_at(std::uint64_t offset, void* data, std::size_t count) {
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        // An empty buffer never passes as a hit, so clearing it is enough to force a new read.
        if (at < buffer_offset_ || at >= buffer_offset_ + buffer_.size()) {
            // A read as large as the buffer goes straight to the caller's memory.
            if (count - done >= read_buffer_size) {
                const std::size_t got =
                    read_descriptor_at(descriptor_, at, out + done, count - done);
                if (got == 0) break;
                done += got;
                continue;
            }
            if (!fill(at)) break;
        }
        const auto start = static_cast<std::size_t>(at - buffer_offset_);
        // The offset lies inside the buffer here, so at least one byte is taken and the loop
        // always moves on.
        const std::size_t take = std::min(count - done, buffer_.size() - start);
        std::copy_n(buffer_.data() + start, take, out + done);
        done += take;
    }
    return done;
}

bool File::append(std::string_view bytes) {
    buffer_.clear();
    // Must be measured before the write, as it is the length a failed append is cut back to. A
    // failed sync counts as a failure too, even with all bytes written.
    const std::uint64_t old_size = size();
    if (step_allowed(WriteStep::append, path_) && write_descriptor(descriptor_, bytes) &&
        sync_descriptor(descriptor_)) {
        return true;
    }
    cut_descriptor(descriptor_, old_size);
    return false;
}

bool File::cut(std::uint64_t size) {
    // Otherwise read_at could still serve buffered bytes that lie past the new end.
    buffer_.clear();
    const std::uint64_t old_size = this->size();
    if (size > old_size) return false;
    // Nothing to remove: neither the fault hook nor a sync is involved.
    if (size == old_size) return true;
    return step_allowed(WriteStep::cut, path_) && cut_descriptor(descriptor_, size) &&
           sync_descriptor(descriptor_);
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
    // The unsigned byte keeps 0xFF as 255, distinct from the -1 of the end.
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
    // Trims the string if the file shrank after its size was taken; bytes added since then are not
    // read.
    content.resize(file->read(content.data(), content.size()));
    return content;
}

bool file_exists(std::string_view path) {
    // Asks whether there is a size, not whether it is above 0, so an empty file exists.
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
    } else if (error == FileError::denied || error == FileError::in_use) {
        report = "Brak dostępu do pliku "_cp852;
    } else {
        report = "Nie można usunąć pliku "_cp852;
    }
    // The path is in code page 852 already, like the literals, so it is joined without conversion.
    report += path;
    report += '\n';
    print(report);
}

}  // namespace platform
