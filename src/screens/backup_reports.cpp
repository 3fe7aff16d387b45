// "Nie można skopiować pliku": the reports of backup copies, on the add screens (keys 1 to 4
// of the dictionary menu) and the modification (key 8).
#include "screens/backup_reports.hpp"

#include "console/center.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "storage/catalogue_file.hpp"
#include "storage/paths.hpp"

void report_failed_backup(const char* path, Backup outcome) {
    if (outcome == Backup::copied || outcome == Backup::no_catalogue) return;
    // The user must see it: the screens that follow tell them to restore from this copy.
    const char* report = outcome == Backup::source_missing ? "Nie można odnaleźć pliku "_cp852
                                                           : "Nie można skopiować pliku "_cp852;
    platform::print_format("%s%s\n", report, path);
    platform::wait_for_key();
}

bool show_backup(const char* path, Backup outcome) {
    if (outcome == Backup::no_catalogue) {
        platform::print("\n");
        center("UTWORZENIE KOPII NIE BYŁO MOŻLIWE!!!\n"_cp852);
        platform::wait_for_key();
        return false;
    }
    report_failed_backup(path, outcome);
    for (int line = 0; line < 26; ++line) platform::print("\n");
    tidy_catalogue(CatalogueTidy::after_backup);
    return true;
}
