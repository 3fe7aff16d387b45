#include "storage/backups.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/meanings.hpp"
#include "storage/catalogue_file.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/file_names.hpp"

namespace {

// Only the catalogue's being readable is asked for: it is neither made nor changed.
bool catalogue_opens() {
    return read_catalogue().has_value();
}

// The path in file form, with '/'.
std::string file_form(const char* path) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

bool may_be_copied(const char* path) {
    const std::string text = file_form(path);
    return text == main_dictionary || text == important_words_dictionary ||
           usable_dictionary_path(text);
}

}  // namespace

std::string backup_path(const char* path) {
    std::string head(path);
    rplc(head.data(), '/', '\\');
    const bool in_folder = head.find('\\') != std::string::npos;
    std::string tail(head.size() + 1, '\0');  // room for all that can follow the separator
    Inne_znaczenie2(true, '\\', head.data(), tail.data(), static_cast<unsigned>(tail.size()));
    head.resize(std::strlen(head.c_str()));
    tail.resize(std::strlen(tail.c_str()));
    const bool built_in = head.find(main_dictionary) != std::string::npos ||
                          head.find(important_words_dictionary) != std::string::npos;
    return std::string(backup_folder) + '/' + (built_in || !in_folder ? head : tail) +
           std::string(backup_extension);
}

namespace {

// Why no backup of `path` may be made, if one may not.
std::optional<Backup> refusal(const char* path, platform::FileError& error) {
    if (!catalogue_opens()) return Backup::no_catalogue;
    if (!may_be_copied(path)) {
        error = platform::FileError::outside;
        return Backup::copy_failed;
    }
    return std::nullopt;
}

Backup copy_to_backup(const char* path, platform::FileError& error) {
    if (platform::copy_file(path, backup_path(path), error)) return Backup::copied;
    return error == platform::FileError::missing && !platform::name_taken(path)
               ? Backup::source_missing
               : Backup::copy_failed;
}

}  // namespace

Backup back_up_dictionary(const char* path, platform::FileError& error) {
    if (const auto refused = refusal(path, error)) return *refused;
    return copy_to_backup(path, error);
}

BackupBeforeRewrite::BackupBeforeRewrite(const char* path) : path_(path) {
    platform::FileError error = platform::FileError::none;
    if (const auto refused = refusal(path, error)) {
        outcome_ = *refused;
        return;
    }
    if (auto kept = platform::KeptVersion::keep(path, backup_path(path), error)) {
        kept_.emplace(std::move(*kept));
    } else if (error == platform::FileError::failed) {
        outcome_ = Backup::copy_failed;  // the disk failed: a copy would fare no better
    } else {
        outcome_ = copy_to_backup(path, error);
    }
}

std::optional<platform::FileStamp> BackupBeforeRewrite::kept_stamp() const {
    if (!kept_) return std::nullopt;
    return kept_->stamp();
}

Backup BackupBeforeRewrite::finish() {
    if (!kept_) return outcome_;
    platform::FileError error = platform::FileError::none;
    if (!kept_->replaced()) {
        // The dictionary was left as it was: its copy is the backup, as without a kept version.
        kept_.reset();
        return outcome_ = copy_to_backup(path_.c_str(), error);
    }
    outcome_ = kept_->publish(error) ? Backup::copied : Backup::copy_failed;
    kept_.reset();
    return outcome_;
}

Backup back_up_new_dictionary(const char* path, platform::FileError& error) {
    if (!catalogue_opens()) return Backup::no_catalogue;
    return platform::replace_file(backup_path(path), "", error) ? Backup::copied
                                                                : Backup::copy_failed;
}
