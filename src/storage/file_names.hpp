// The names of the files and folders Trelvik keeps in the folder it runs in. A path inside a
// folder is written with '/'.
#pragma once

#include <string_view>

inline constexpr const char* settings_file = "Settings.stg";
inline constexpr const char* catalogue_file = "FileList.ini";
inline constexpr const char* main_dictionary = "Baza.dat";
inline constexpr const char* important_words_dictionary = "Word_Base.dat";

// A user dictionary's path: this prefix, the name typed for it, and dictionary_extension.
inline constexpr std::string_view user_folder_prefix = "Moje/";
inline constexpr std::string_view user_folder =
    user_folder_prefix.substr(0, user_folder_prefix.size() - 1);  // without the '/'
inline constexpr std::string_view dictionary_extension = ".dat";

// A backup copy's path: backup_folder, '/', the dictionary's file name and backup_extension.
inline constexpr std::string_view backup_folder = "BAK";
inline constexpr std::string_view backup_extension = ".BAK";
