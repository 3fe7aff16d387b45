// The form of paths inside the program, and the paths of backup copies.
//
// Inside the program a path has one form, with '/' as the folder separator: "Baza.dat",
// "Moje/Zwierzęta.dat", "BAK/Zwierzęta.dat.BAK", as the catalogue keeps it and as the files
// are opened. The form with '\\' (the command form) exists only in the reports that name a
// file as a command interpreter would (a failed copy or deletion), which convert it once.
// The on-disk name of a path is platform::native_path's business.
#pragma once

#include <string>
#include <string_view>

#include "storage/file_names.hpp"

// `path` in the program's own form: every '\\' turned into '/'.
std::string file_form(std::string_view path);

// `path` in command form: every '/' turned into '\\'.
std::string command_form(std::string_view path);

// The path of a dictionary's backup copy (`path` in file form): in BAK, its file name with
// ".BAK" appended. The built-in dictionaries keep their names ("BAK/Baza.dat.BAK"); a user
// dictionary gives the name behind its folder ("Moje/a.dat": "BAK/a.dat.BAK"), so a user
// dictionary named Baza shares the main dictionary's copy.
std::string backup_path(std::string_view path);
