#include "settings/settings.hpp"

#include <algorithm>
#include <string>

#include "console/center.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"

bool Do_show_if = false;
bool Losownie_po_kolei = false;
bool DobreZle = false;
bool Limit = false;
bool AutoZapis = false;
bool Kopie = false;
bool Odmiana = false;
unsigned sesja = 0;
char slownie[32] = {};
bool gwiazdka = false;
unsigned dobreOdp = 0;
unsigned ZleOdp = 0;

namespace {

constexpr const char* settings_file = "Settings.stg";
constexpr std::size_t settings_size = 17;
constexpr std::size_t limit_text_size = 6;

// Reads the settings file's fields in order; a field the file reaches only in part gets the
// bytes that are there, as a short read would give them.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

    void flag(bool& value) {
        if (at_ < bytes_.size()) value = bytes_[at_] != 0;  // any non-zero byte is "on"
        ++at_;
    }
    void number(unsigned& value) {
        for (std::size_t i = 0; i < 4 && at_ + i < bytes_.size(); ++i) {
            const unsigned byte = static_cast<unsigned char>(bytes_[at_ + i]);
            value = (value & ~(0xFFu << (8 * i))) | (byte << (8 * i));
        }
        at_ += 4;
    }
    void text(char* value, std::size_t size) {
        for (std::size_t i = 0; i < size && at_ + i < bytes_.size(); ++i) value[i] = bytes_[at_ + i];
        at_ += size;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

bool Wczytaj_ustawienia(bool& do_show_if, bool& losowo_po_kolei, bool& dobre_zle, bool& limit,
                        unsigned& sesja_, char* slownie_, bool& auto_zapis, bool& kopie,
                        bool& odmiana) {
    const auto bytes = platform::read_file(settings_file);
    if (!bytes) {
        platform::print("\n\n\n\n\n\n\n\n\n");
        center("Plik z ustawieniami jest uszkodzony lub nie istnieje...\n");
        platform::wait_for_key();
        platform::delete_file(settings_file);
        platform::clear_screen();
        return false;
    }
    FieldReader file(*bytes);
    file.flag(do_show_if);
    file.flag(losowo_po_kolei);
    file.flag(dobre_zle);
    file.flag(limit);
    file.number(sesja_);
    file.text(slownie_, limit_text_size);
    file.flag(auto_zapis);
    file.flag(kopie);
    file.flag(odmiana);
    return true;
}

bool Zapisz_ustawienia(bool do_show_if, bool losowo_po_kolei, bool dobre_zle, bool limit,
                       unsigned sesja_, char* slownie_, bool& auto_zapis, bool& kopie,
                       bool& odmiana) {
    std::string bytes;
    bytes.reserve(settings_size);
    for (const bool flag : {do_show_if, losowo_po_kolei, dobre_zle, limit}) bytes += flag ? '\1' : '\0';
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((sesja_ >> (8 * i)) & 0xFF);
    bytes.append(slownie_, limit_text_size);
    for (const bool flag : {auto_zapis, kopie, odmiana}) bytes += flag ? '\1' : '\0';

    if (platform::replace_file(settings_file, bytes)) return true;
    platform::print("Plik z ustawieniami jest uszkodzony\n");
    platform::wait_for_key();
    return false;
}
