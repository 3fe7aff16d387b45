#include "storage/user_dictionaries.hpp"

#include <algorithm>
#include <vector>

#include "storage/dictionary_file.hpp"
#include "storage/file_names.hpp"

namespace {

constexpr std::string_view deletion_suffix = ".del";

std::string set_aside_path(std::string_view path) {
    return std::string(path) + std::string(deletion_suffix);
}

// Whether the regular file at `path` begins with a dictionary's header.
bool holds_dictionary(const std::string& path) {
    auto file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return false;
    std::string start(dictionary_header.size(), '\0');
    return file->read_at(0, start.data(), start.size()) == start.size() &&
           start == dictionary_header;
}

// Deletions that a kill interrupted after the file was set aside: finished.
void finish_deletions(const std::vector<std::string>& files) {
    for (const std::string& name : files) {
        if (!name.ends_with(deletion_suffix)) continue;
        const std::string path =
            std::string(user_folder_prefix) + name.substr(0, name.size() - deletion_suffix.size());
        if (!usable_dictionary_path(path)) continue;
        if (!platform::name_taken(path)) {
            const auto catalogue = read_catalogue();
            if (!catalogue) continue;
            const auto lines = catalogue_lines(*catalogue);
            const auto listed =
                std::find_if(lines.begin(), lines.end(),
                             [&](const CatalogueLine& line) { return line.text == path; });
            if (listed != lines.end() && !remove_catalogue_line(*catalogue, *listed)) continue;
        }
        platform::FileError error = platform::FileError::none;
        platform::remove_file(std::string(user_folder_prefix) + name, error);
    }
}

// Dictionary files that no line lists, as a kill between the steps of a creation leaves
// them: listed, in the order of their names.
void list_unlisted(std::vector<std::string> files) {
    const auto catalogue = read_catalogue();
    if (!catalogue) return;
    std::sort(files.begin(), files.end());
    std::vector<std::string> unlisted;
    for (const std::string& name : files) {
        const std::string path = std::string(user_folder_prefix) + name;
        if (usable_dictionary_path(path) && !is_listed(*catalogue, path) &&
            holds_dictionary(path)) {
            unlisted.push_back(path);
        }
    }
    if (!unlisted.empty()) append_catalogue_lines(unlisted);
}

}  // namespace

NewDictionary check_new_dictionary(std::string_view path) {
    if (platform::name_taken(path)) return NewDictionary::taken;
    if (!read_catalogue()) return NewDictionary::no_catalogue;
    return NewDictionary::free;
}

Creation create_dictionary(std::string_view path, std::string_view content) {
    platform::FileError error = platform::FileError::none;
    if (!platform::create_file(path, content, error)) {
        return error == platform::FileError::exists ? Creation::taken : Creation::file_failed;
    }
    const auto catalogue = read_catalogue();
    if (catalogue && is_listed(*catalogue, path)) return Creation::created;
    if (catalogue && append_catalogue_lines({std::string(path)})) return Creation::created;
    // Unlisted, the new file would be unreachable: it goes again.
    platform::remove_file(path, error);
    tidy_catalogue(CatalogueTidy::after_registration);
    return Creation::catalogue_failed;
}

Deletion delete_dictionary(std::string_view catalogue, const CatalogueLine& line) {
    Deletion deletion;
    const std::string path(line.text);
    const bool usable = usable_dictionary_path(path);
    if (!usable || platform::is_special_file(path)) {
        // Only the line goes: nothing is deleted through a line that names no dictionary file.
        if (!remove_catalogue_line(catalogue, line)) {
            deletion.outcome = Deletion::Outcome::catalogue_failed;
        } else if (usable) {
            deletion.outcome = Deletion::Outcome::not_a_file;
            deletion.error = platform::FileError::not_regular;
        } else {
            deletion.outcome = Deletion::Outcome::unusable_line;
        }
        return deletion;
    }
    const std::string set_aside = set_aside_path(path);
    bool moved = true;
    if (!platform::rename_file(path, set_aside, deletion.error)) {
        if (deletion.error != platform::FileError::missing) {
            // A rename whose folder could not be synced has moved the file all the same: it
            // goes back, and the deletion is reported as failed.
            if (!platform::name_taken(path) && platform::name_taken(set_aside)) {
                platform::FileError error = platform::FileError::none;
                platform::rename_file(set_aside, path, error);
            }
            deletion.outcome = Deletion::Outcome::file_kept;
            return deletion;
        }
        moved = false;
    }
    if (!remove_catalogue_line(catalogue, line)) {
        // The new catalogue may stand all the same (its folder could not be synced): the old
        // one is put back before the file.
        if (read_catalogue() != std::string(catalogue)) {
            platform::replace_file(catalogue_file, catalogue);
        }
        platform::FileError error = platform::FileError::none;
        if (moved) platform::rename_file(set_aside, path, error);
        deletion.outcome = Deletion::Outcome::catalogue_failed;
        return deletion;
    }
    if (!moved) {
        deletion.outcome = Deletion::Outcome::file_missing;
        return deletion;
    }
    if (!platform::remove_file(set_aside, deletion.error)) {
        deletion.outcome = Deletion::Outcome::file_kept;
        return deletion;
    }
    deletion.error = platform::FileError::none;
    return deletion;
}

void finish_interrupted_changes() {
    const std::vector<std::string> files = platform::regular_files_in(user_folder_prefix);
    finish_deletions(files);
    list_unlisted(files);

    const std::string_view fixed_files[] = {catalogue_file, settings_file, main_dictionary,
                                            important_words_dictionary};
    platform::remove_leftover_temporaries(".", [&](std::string_view stem) {
        return std::find(std::begin(fixed_files), std::end(fixed_files), stem) !=
               std::end(fixed_files);
    });
    platform::remove_leftover_temporaries(user_folder_prefix, [](std::string_view stem) {
        return stem.ends_with(dictionary_extension);
    });
    platform::remove_leftover_temporaries(
        backup_folder, [](std::string_view stem) { return stem.ends_with(backup_extension); });
}
