/*
 * Converts the settings to and from one fixed byte record and moves that record between memory and
 * disk. Writing appends the fields one after another, and reading walks the same sequence with a
 * cursor, so both functions must name the fields in the same order and with the same widths.
 * Loading and saving add just the file access around these conversions, and both tell of failure
 * by returning false.
 */
#include "settings/settings_file.hpp"

namespace {

constexpr std::size_t settings_size = 17;

// Reads the settings file's fields in order; a field the file reaches only in part gets the
// bytes that are there, as a short read would give them.
class FieldReader {
  public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

    void flag(bool& value) {
        if (at_ < bytes_.size()) value = bytes_[at_] != 0;  // any non-zero byte is "on"
        // The position moves on even past the end, so later fields fail their own bounds check and
        // keep their values.
        ++at_;
    }
    void number(unsigned& value) {
        for (std::size_t i = 0; i < 4 && at_ + i < bytes_.size(); ++i) {
            // The cast keeps a byte of 0x80 or more from being sign-extended into the higher
            // bytes.
            const unsigned byte = static_cast<unsigned char>(bytes_[at_ + i]);
            // Replaces byte i alone: if value holds 0x12C and the file has one byte left, 0x05,
            // the result is 0x105.
            value = (value & ~(0xFFu << (8 * i))) | (byte << (8 * i));
        }
        at_ += 4;
    }
    void text(char* value, std::size_t size) {
        for (std::size_t i = 0; i < size && at_ + i < bytes_.size(); ++i)
            value[i] = bytes_[at_ + i];
        at_ += size;
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::string settings_bytes(const Settings& settings) {
    std::string bytes;
    bytes.reserve(settings_size);
    for (const bool flag : {settings.hide_correct_answer, settings.in_file_order,
                            settings.show_counts, settings.limit_on}) {
        bytes += flag ? '\1' : '\0';
    }
    // Shifting fixes the byte order whatever the machine: 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((settings.answer_limit >> (8 * i)) & 0xFF);
    // The explicit length stores the NULs after a short text too, so the next flag stays at offset
    // 14.
    bytes.append(settings.limit_text, stored_limit_text);
    for (const bool flag :
         {settings.auto_save, settings.back_up_dictionaries, settings.accept_inflection}) {
        bytes += flag ? '\1' : '\0';
    }
    return bytes;
}

void read_settings_bytes(std::string_view bytes, Settings& settings) {
    FieldReader file(bytes);
    file.flag(settings.hide_correct_answer);
    file.flag(settings.in_file_order);
    file.flag(settings.show_counts);
    file.flag(settings.limit_on);
    file.number(settings.answer_limit);
    file.text(settings.limit_text, stored_limit_text);
    file.flag(settings.auto_save);
    file.flag(settings.back_up_dictionaries);
    file.flag(settings.accept_inflection);
}

bool load_settings(Settings& settings, platform::FileError& error) {
    const auto bytes = platform::read_file(settings_file, error);
    if (!bytes) return false;
    read_settings_bytes(*bytes, settings);
    return true;
}

bool save_settings(const Settings& settings, platform::FileError& error) {
    return platform::replace_file(settings_file, settings_bytes(settings), error);
}
