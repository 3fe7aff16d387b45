// The companion commands: words out of a dictionary (export), into one (import), and a check
// of the dictionaries (check), run from the command line beside the interactive program.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Runs a companion command ("export", "import", "check") with its arguments, in the
// current directory; writes to `out` and `err`; returns the exit status, or nothing when
// `name` is not a companion command.
//
//   export DICTIONARY [FILE] [--format csv|tsv]
//   import FILE DICTIONARY [--format csv|tsv|dictd] [--skip-bad]
//   check [DICTIONARY]
//
// DICTIONARY is A, B or the name of a listed user dictionary. Texts on `out` and `err` are
// UTF-8. Exit status 0 on success, 1 when the work was refused or failed (nothing changed),
// 2 for arguments that make no command.
std::optional<int> run_companion_command(std::string_view name,
                                         const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err);
