// What --help and --version print.
#pragma once

#include <string>

// What --help prints (UTF-8): what the program does, where its files are, its commands and
// options, and its exit statuses.
std::string usage_text();

// What --version prints.
std::string version_text();
