// This device's id, its count of unsaved answers and its sound setting: the rules of the state
// folder's files. Where the folder is and how its files are read and written is each system's own
// (platform/state_folder.hpp).
#include "platform/device.hpp"

#include <chrono>
#include <cstdint>
#include <exception>
#include <random>

#include "platform/files.hpp"
#include "platform/state_folder.hpp"
#include "platform/system.hpp"

namespace platform {
namespace {

constexpr std::string_view device_file = "device";
constexpr std::string_view unsaved_file = "unsaved";
constexpr std::string_view sound_file = "sound";
constexpr std::size_t sound_limit = 32;  // "sound off\r\nvoice en-gb\r\n" is 24
constexpr std::size_t id_limit = 64;
constexpr std::size_t count_digits_limit = 20;  // 18446744073709551615
constexpr std::size_t line_end_limit = 2;       // "\r\n"

std::optional<DeviceId>& remembered_id() {
    static std::optional<DeviceId> id;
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
    return stem == device_file || stem == unsaved_file || stem == sound_file;
}

// Reads a state file, the one byte past the longest content it may hold included, so that a
// longer file never passes for a valid one.
StateFile read_state(const NativePath& folder, std::string_view name, std::size_t longest) {
    return read_state_file(folder, name, longest + 1);
}

// 16 hexadecimal digits at random. Without a source of randomness in the system, the clocks
// and this run's addresses stand in for one.
std::string random_id() {
    std::uint64_t bits = 0;
    try {
        std::random_device source;
        for (int part = 0; part < 2; ++part) bits = (bits << 32) | (source() & 0xFFFFFFFFu);
    } catch (const std::exception&) {
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
        static const int here = 0;
        bits = static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(steady) << 21) ^
               reinterpret_cast<std::uintptr_t>(&here) ^ reinterpret_cast<std::uintptr_t>(&bits);
        // The splitmix64 finaliser spreads every input bit over the whole id.
        bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
        bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
        bits ^= bits >> 31;
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string id(16, '0');
    for (auto it = id.rbegin(); it != id.rend(); ++it, bits >>= 4) *it = digits[bits & 0xF];
    return id;
}

// The id kept in the state folder, made when there is none or the file holds garbage; an id of
// this run's own, and why, when the folder or the file cannot be read or written.
DeviceId kept_id() {
    const auto folder = state_folder_path();
    if (!folder) return {random_id(), DeviceIdSource::no_state_folder, {}};
    const std::string shown = shown_path(*folder) + native_folder_separator + "device";
    const auto own = [&](DeviceIdSource why) { return DeviceId{random_id(), why, shown}; };
    if (!make_state_folder(*folder)) {
        return own(state_folder_taken(*folder) ? DeviceIdSource::not_a_file
                                               : DeviceIdSource::not_written);
    }
    remove_leftover_temporaries_in(*folder, is_state_file);
    StateFile found = read_state(*folder, device_file, id_limit + line_end_limit);
    if (found.kind == StateFile::Kind::refused) return own(DeviceIdSource::not_a_file);
    if (found.kind == StateFile::Kind::regular) {
        if (auto id = device_id_in(found.bytes)) return {*id, DeviceIdSource::kept, shown};
    }
    const std::string made = random_id();
    const bool replace = found.kind == StateFile::Kind::regular;
    if (write_state_file(*folder, device_file, made + "\n", replace)) {
        return {made, DeviceIdSource::kept, shown};
    }
    // Another start of the program may have made its id meanwhile: that one is kept.
    if (!replace) {
        found = read_state(*folder, device_file, id_limit + line_end_limit);
        if (found.kind == StateFile::Kind::regular) {
            if (auto id = device_id_in(found.bytes)) return {*id, DeviceIdSource::kept, shown};
        }
    }
    return own(DeviceIdSource::not_written);
}

// The bytes a sound file is written with.
std::string sound_file_content(const SoundSetting& setting) {
    return std::string("sound ") + (setting.sound ? "on" : "off") + "\nvoice " +
           std::string(voice_code(setting.english)) + "\n";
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

std::optional<SoundSetting> sound_setting_in(std::string_view content) {
    if (content.size() > sound_limit) return std::nullopt;
    // The first line, taken off the front of `content` with its line end; nothing without one.
    const auto line = [&content]() -> std::optional<std::string_view> {
        const std::size_t end = content.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view taken = without_line_end(content.substr(0, end + 1));
        content.remove_prefix(end + 1);
        return taken;
    };
    const auto sound = line();
    const auto voice = line();
    if (!sound || !voice || !content.empty()) return std::nullopt;
    SoundSetting setting;
    if (*sound == "sound off") {
        setting.sound = false;
    } else if (*sound != "sound on") {
        return std::nullopt;
    }
    if (!voice->starts_with("voice ")) return std::nullopt;
    const auto english = voice_with_code(voice->substr(6));
    if (!english || *english == Voice::polish) return std::nullopt;
    setting.english = *english;
    return setting;
}

SoundSetting kept_sound_setting() {
    const auto folder = state_folder_path();
    if (!folder) return {};
    const StateFile found = read_state(*folder, sound_file, sound_limit);
    if (found.kind != StateFile::Kind::regular) return {};
    return sound_setting_in(found.bytes).value_or(SoundSetting{});
}

bool keep_sound_setting(const SoundSetting& setting) {
    const auto folder = state_folder_path();
    if (!folder || !make_state_folder(*folder)) return false;
    const StateFile found = read_state(*folder, sound_file, sound_limit);
    if (found.kind == StateFile::Kind::refused) return false;
    return write_state_file(*folder, sound_file, sound_file_content(setting),
                            found.kind == StateFile::Kind::regular);
}

const DeviceId& this_device() {
    auto& id = remembered_id();
    if (!id) id = kept_id();
    return *id;
}

std::string device_id() {
    return this_device().id;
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
    const std::string counted = std::to_string(count) + "\n";
    if (write_state_file(*folder, unsaved_file, counted, true)) return true;
    // A sync of the folder that failed once the new count had its name leaves it there: the
    // answer is counted, and must not be told a second time.
    const StateFile now = read_state(*folder, unsaved_file, count_digits_limit + line_end_limit);
    return now.kind == StateFile::Kind::regular && now.bytes == counted;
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
