/*
 * Copies a dictionary into BAK and reports on the console when that fails. KopieBAK first checks
 * that the catalogue opens, then copies under the name backup_name builds from the path. Clearing
 * the screen and tidying the catalogue follow whether or not the copy succeeded.
 */
#include "storage/kopie_bak.hpp"

#include <cstring>
#include <string>

#include "console/center.hpp"
#include "console/meanings.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/catalogue.hpp"
#include "storage/dictionary_file.hpp"

namespace {

// The name of a dictionary's copy in BAK. The built-in dictionaries keep their names; a user
// dictionary's path gives the name behind its folder.
std::string backup_name(const char* path) {
    std::string head(path);
    rplc(head.data(), '/', '\\');
    const bool in_folder = head.find('\\') != std::string::npos;
    char tail[1000];
    Inne_znaczenie2(true, '\\', head.data(), tail, sizeof tail);
    // Cuts the string at its first 0x00: the call above works on the raw buffer, and a terminator
    // written there would not change the string's own size.
    head.resize(std::strlen(head.c_str()));
    const bool built_in = head.find(main_dictionary) != std::string::npos ||
                          head.find(important_words_dictionary) != std::string::npos;
    return (built_in || !in_folder ? head : std::string(tail)) + ".BAK";
}

void report_failed_copy(const char* path) {
    const char* report = platform::file_exists(path) ? "Nie można skopiować pliku "_cp852
                                                     : "Nie można odnaleźć pliku "_cp852;
    platform::print_format("%s%s\n", report, path);
}

}  // namespace

bool KopieBAK(const char* path, bool) {
    if (!platform::File::open(catalogue_file, platform::File::Mode::read_append)) {
        platform::print("\n");
        center("UTWORZENIE KOPII NIE BYŁO MOŻLIWE!!!\n"_cp852);
        platform::wait_for_key();
        return false;
    }
    // A failed copy is only reported. The result stays true, so true doesn't prove that a copy
    // exists.
    if (!platform::copy_file(path, "BAK/" + backup_name(path))) report_failed_copy(path);
    for (int line = 0; line < 26; ++line) platform::print("\n");
    tidy_catalogue(11);
    return true;
}
