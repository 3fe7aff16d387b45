// This device's id and its count of unsaved answers: the rules of the state folder's files.
// Where the folder is and how its files are read and written is each system's own
// (platform/state_folder.hpp).
#include "platform/device.hpp"

#include <exception>
#include <random>

#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "platform/state_folder.hpp"

namespace platform {
namespace {

constexpr std::string_view device_file = "device";
constexpr std::string_view unsaved_file = "unsaved";
constexpr std::size_t id_limit = 64;
constexpr std::size_t count_digits_limit = 20;  // 18446744073709551615
constexpr std::size_t line_end_limit = 2;       // "\r\n"
constexpr std::string_view last_resort_id = "device";

std::optional<std::string>& remembered_id() {
    static std::optional<std::string> id;
    return id;
}

bool is_id_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The content without one line end, "\n" or "\r\n", at its end.
std::string_view without_line_end(std::string_view content) {
    if (content.ends_with("\r\n")) return content.substr(0, content.size() - 2);
    if (content.ends_with('\n')) return content.substr(0, content.size() - 1);
    return content;
}

bool is_state_file(std::string_view stem) {
    return stem == device_file || stem == unsaved_file;
}

// Reads a state file, the one byte past the longest content it may hold included, so that a
// longer file never passes for a valid one.
StateFile read_state(const NativePath& folder, std::string_view name, std::size_t longest) {
    return read_state_file(folder, name, longest + 1);
}

// 16 hexadecimal digits at random; nothing when the system has no source of randomness.
std::optional<std::string> random_id() {
    try {
        std::random_device source;
        std::uint64_t bits = 0;
        for (int part = 0; part < 2; ++part) bits = (bits << 32) | (source() & 0xFFFFFFFFu);
        constexpr std::string_view digits = "0123456789abcdef";
        std::string id(16, '0');
        for (auto it = id.rbegin(); it != id.rend(); ++it, bits >>= 4) *it = digits[bits & 0xF];
        return id;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The id kept in the state folder, made when there is none or the file holds garbage;
// nothing when the folder cannot be read or written.
std::optional<std::string> kept_id() {
    const auto folder = state_folder_path();
    if (!folder || !make_state_folder(*folder)) return std::nullopt;
    remove_leftover_temporaries_in(*folder, is_state_file);
    StateFile found = read_state(*folder, device_file, id_limit + line_end_limit);
    if (found.kind == StateFile::Kind::refused) return std::nullopt;
    if (found.kind == StateFile::Kind::regular) {
        if (auto id = device_id_in(found.bytes)) return id;
    }
    auto made = random_id();
    if (!made) return std::nullopt;
    const bool replace = found.kind == StateFile::Kind::regular;
    if (write_state_file(*folder, device_file, *made + "\n", replace)) return made;
    // Another start of the program may have made its id meanwhile: that one is kept.
    if (!replace) {
        found = read_state(*folder, device_file, id_limit + line_end_limit);
        if (found.kind == StateFile::Kind::regular) return device_id_in(found.bytes);
    }
    return std::nullopt;
}

// Makes a name of the host or the user a part of an id.
std::string id_part(std::string_view utf8) {
    std::string part;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t c = next_utf8(utf8, at);
        if (c >= U'A' && c <= U'Z') {
            part += static_cast<char>(c - U'A' + U'a');
        } else if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
            part += static_cast<char>(c);
        } else {
            part += '-';
        }
    }
    return part;
}

}  // namespace

std::optional<std::string> device_id_in(std::string_view content) {
    const std::string_view id = without_line_end(content);
    if (id.empty() || id.size() > id_limit) return std::nullopt;
    for (const char c : id) {
        if (!is_id_character(c)) return std::nullopt;
    }
    // The id names a file in a folder that may be shared with a Windows machine.
    if (names_windows_device(id)) return std::nullopt;
    return std::string(id);
}

std::string fallback_device_id(std::string_view host, std::string_view user) {
    std::string id = id_part(host);
    const std::string user_part = id_part(user);
    if (!id.empty() && !user_part.empty()) id += '-';
    id += user_part;
    if (id.size() > id_limit) id.resize(id_limit);
    return device_id_in(id) ? id : std::string(last_resort_id);
}

std::optional<std::uint64_t> unsaved_count_in(std::string_view content) {
    const std::string_view digits = without_line_end(content);
    if (digits.empty() || digits.size() > count_digits_limit) return std::nullopt;
    std::uint64_t count = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (count > (UINT64_MAX - digit) / 10) return std::nullopt;
        count = count * 10 + digit;
    }
    return count;
}

std::string device_id() {
    auto& id = remembered_id();
    if (!id) id = kept_id();
    if (!id) id = fallback_device_id(host_name(), user_name());
    return *id;
}

void forget_device_id() {
    remembered_id().reset();
}

void tidy_state_folder() {
    if (const auto folder = state_folder_path())
        remove_leftover_temporaries_in(*folder, is_state_file);
}

std::uint64_t unsaved_answers() {
    const auto folder = state_folder_path();
    if (!folder) return 0;
    const StateFile found = read_state(*folder, unsaved_file, count_digits_limit + line_end_limit);
    if (found.kind != StateFile::Kind::regular) return 0;
    return unsaved_count_in(found.bytes).value_or(0);
}

bool count_unsaved_answer() {
    const auto folder = state_folder_path();
    if (!folder || !make_state_folder(*folder)) return false;
    const StateFile found = read_state(*folder, unsaved_file, count_digits_limit + line_end_limit);
    if (found.kind == StateFile::Kind::refused) return false;
    std::uint64_t count = 0;
    if (found.kind == StateFile::Kind::regular) count = unsaved_count_in(found.bytes).value_or(0);
    if (count < UINT64_MAX) ++count;
    return write_state_file(*folder, unsaved_file, std::to_string(count) + "\n", true);
}

// Only a regular file holds a count; anything else at that name reads as 0 already.
bool clear_unsaved_answers() {
    const auto folder = state_folder_path();
    if (!folder) return true;
    const StateFile found = read_state(*folder, unsaved_file, 0);
    if (found.kind != StateFile::Kind::regular) return true;
    return remove_state_file(*folder, unsaved_file);
}

}  // namespace platform
