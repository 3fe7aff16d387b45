// The companion commands' arguments, checked, and the commands run with them.
//
//     export DICTIONARY [FILE] [--format csv|tsv|ssv|excel]
//     import FILE DICTIONARY [--format csv|tsv|ssv|excel|dictd] [--skip-bad] [--common LEVEL]
//     check [DICTIONARY]
//     learn [DICTIONARY] [--new N] [--direction en|pl|both] [--order common|file|random]
//     cards [DICTIONARY]
//     stats [DICTIONARY] [--days N] [--format tsv]
//     optimize [DICTIONARY]
//     say TEXT [--lang en|en-gb|en-us|pl] [--wav FILE]
//
// The parser is pure, as the command line's is (command_line.hpp).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/companion.hpp"
#include "commands/say.hpp"
#include "learning/cards_command.hpp"
#include "learning/learn.hpp"
#include "learning/optimize_command.hpp"
#include "learning/stats_command.hpp"

// A companion command with its arguments checked.
using CompanionOrder =
    std::variant<ExportOrder, ImportOrder, CheckOrder, learning::LearnOrder, learning::CardsOrder,
                 learning::StatsOrder, learning::OptimizeOrder, SayOrder>;

// Parses the arguments of the companion command `name`: its options may stand anywhere among
// its other words, "--" ends them, and "-" is a word. What is wrong with them as a message;
// nothing when `name` is no companion command.
std::optional<std::variant<CompanionOrder, std::string>> parse_companion_command(
    std::string_view name, const std::vector<std::string>& arguments);

// Runs the companion command `name` with `arguments` in the current folder, writing to `out`
// and `err`; its exit status, or nothing when `name` is no companion command. A mistake in
// the arguments is reported with report_usage_error.
std::optional<int> run_companion_command(std::string_view name,
                                         const std::vector<std::string>& arguments,
                                         std::ostream& out, std::ostream& err);
