#include "settings/settings.hpp"

#include <algorithm>

#include "console/center.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"
#include "storage/file_names.hpp"

Settings current_settings;

bool& Do_show_if = current_settings.do_show_if;
bool& Losownie_po_kolei = current_settings.losowo_po_kolei;
bool& DobreZle = current_settings.dobre_zle;
bool& Limit = current_settings.limit;
bool& AutoZapis = current_settings.auto_zapis;
bool& Kopie = current_settings.kopie;
bool& Odmiana = current_settings.odmiana;
unsigned& sesja = current_settings.sesja;
char (&slownie)[32] = current_settings.slownie;

bool gwiazdka = false;
unsigned dobreOdp = 0;
unsigned ZleOdp = 0;

bool Wczytaj_ustawienia(Settings& settings) {
    platform::FileError error = platform::FileError::none;
    if (load_settings(settings, error)) return true;
    platform::print("\n\n\n\n\n\n\n\n\n");
    center("Plik z ustawieniami jest uszkodzony lub nie istnieje...\n");
    platform::wait_for_key();
    platform::delete_file(settings_file);
    platform::clear_screen();
    return false;
}

bool Zapisz_ustawienia(const Settings& settings) {
    platform::FileError error = platform::FileError::none;
    if (save_settings(settings, error)) return true;
    platform::print("Plik z ustawieniami jest uszkodzony\n");
    platform::wait_for_key();
    return false;
}

namespace {

// The settings as the nine arguments hold them.
Settings gathered(bool do_show_if, bool losowo_po_kolei, bool dobre_zle, bool limit,
                  unsigned sesja_, const char* slownie_, bool auto_zapis, bool kopie,
                  bool odmiana) {
    Settings settings{.do_show_if = do_show_if,
                      .losowo_po_kolei = losowo_po_kolei,
                      .dobre_zle = dobre_zle,
                      .limit = limit,
                      .sesja = sesja_,
                      .auto_zapis = auto_zapis,
                      .kopie = kopie,
                      .odmiana = odmiana};
    std::copy_n(slownie_, stored_limit_text, settings.slownie);
    return settings;
}

}  // namespace

bool Wczytaj_ustawienia(bool& do_show_if, bool& losowo_po_kolei, bool& dobre_zle, bool& limit,
                        unsigned& sesja_, char* slownie_, bool& auto_zapis, bool& kopie,
                        bool& odmiana) {
    Settings settings = gathered(do_show_if, losowo_po_kolei, dobre_zle, limit, sesja_, slownie_,
                                 auto_zapis, kopie, odmiana);
    if (!Wczytaj_ustawienia(settings)) return false;
    do_show_if = settings.do_show_if;
    losowo_po_kolei = settings.losowo_po_kolei;
    dobre_zle = settings.dobre_zle;
    limit = settings.limit;
    sesja_ = settings.sesja;
    std::copy_n(settings.slownie, stored_limit_text, slownie_);
    auto_zapis = settings.auto_zapis;
    kopie = settings.kopie;
    odmiana = settings.odmiana;
    return true;
}

bool Zapisz_ustawienia(bool do_show_if, bool losowo_po_kolei, bool dobre_zle, bool limit,
                       unsigned sesja_, char* slownie_, bool& auto_zapis, bool& kopie,
                       bool& odmiana) {
    return Zapisz_ustawienia(gathered(do_show_if, losowo_po_kolei, dobre_zle, limit, sesja_,
                                      slownie_, auto_zapis, kopie, odmiana));
}
