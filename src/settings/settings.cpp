#include "settings/settings.hpp"

#include <algorithm>
#include <string>

#include "console/center.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "settings/settings_file.hpp"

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

// The stored settings as the nine arguments hold them.
StoredSettings stored(bool do_show_if, bool losowo_po_kolei, bool dobre_zle, bool limit,
                      unsigned sesja_, const char* slownie_, bool auto_zapis, bool kopie,
                      bool odmiana) {
    StoredSettings settings{do_show_if, losowo_po_kolei, dobre_zle, limit,  sesja_,
                            {},         auto_zapis,      kopie,     odmiana};
    std::copy_n(slownie_, settings.slownie.size(), settings.slownie.begin());
    return settings;
}

}  // namespace

bool Wczytaj_ustawienia(bool& do_show_if, bool& losowo_po_kolei, bool& dobre_zle, bool& limit,
                        unsigned& sesja_, char* slownie_, bool& auto_zapis, bool& kopie,
                        bool& odmiana) {
    StoredSettings settings = stored(do_show_if, losowo_po_kolei, dobre_zle, limit, sesja_,
                                     slownie_, auto_zapis, kopie, odmiana);
    platform::FileError error = platform::FileError::none;
    if (!load_settings(settings, error)) {
        platform::print("\n\n\n\n\n\n\n\n\n");
        center("Plik z ustawieniami jest uszkodzony lub nie istnieje...\n");
        platform::wait_for_key();
        platform::delete_file(settings_file);
        platform::clear_screen();
        return false;
    }
    do_show_if = settings.do_show_if;
    losowo_po_kolei = settings.losowo_po_kolei;
    dobre_zle = settings.dobre_zle;
    limit = settings.limit;
    sesja_ = settings.sesja;
    std::copy(settings.slownie.begin(), settings.slownie.end(), slownie_);
    auto_zapis = settings.auto_zapis;
    kopie = settings.kopie;
    odmiana = settings.odmiana;
    return true;
}

bool Zapisz_ustawienia(bool do_show_if, bool losowo_po_kolei, bool dobre_zle, bool limit,
                       unsigned sesja_, char* slownie_, bool& auto_zapis, bool& kopie,
                       bool& odmiana) {
    platform::FileError error = platform::FileError::none;
    if (save_settings(stored(do_show_if, losowo_po_kolei, dobre_zle, limit, sesja_, slownie_,
                             auto_zapis, kopie, odmiana),
                      error)) {
        return true;
    }
    platform::print("Plik z ustawieniami jest uszkodzony\n");
    platform::wait_for_key();
    return false;
}
