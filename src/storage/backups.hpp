// Backup copies of dictionaries in the folder BAK, made without a word on the screen.
#pragma once

#include <optional>
#include <string>

#include "platform/files.hpp"

enum class Backup {
    copied,          // the copy is in BAK
    no_catalogue,    // the catalogue is there but cannot be opened: nothing was copied
    source_missing,  // there is no dictionary to copy: the older copy stays
    copy_failed,     // the copy could not be made (see the error): the older copy stays
};

// The path of a dictionary's copy: in BAK, its file name with ".BAK" appended. The built-in
// dictionaries keep their names ("BAK/Baza.dat.BAK"); a user dictionary's path ("Moje\\a.dat"
// or "Moje/a.dat") gives the name behind its folder ("BAK/a.dat.BAK").
std::string backup_path(const char* path);

// Copies the dictionary at `path` byte for byte to its backup path, keeping its permission
// bits; an older copy is replaced atomically. A path that is no usable dictionary path (a
// catalogue line leading out of Moje) is never read.
Backup back_up_dictionary(const char* path, platform::FileError& error);

// The copy of a dictionary that does not exist yet: an empty file at its backup path.
Backup back_up_new_dictionary(const char* path, platform::FileError& error);

// The backup that a modification makes of a dictionary before writing it anew. Where the
// system allows, the dictionary's present version is kept as it is (platform::KeptVersion)
// and becomes the backup once the rewrite has put a new file in its place, so that the
// rewrite is the only whole-file write; otherwise the copy is made at once.
class BackupBeforeRewrite {
  public:
    explicit BackupBeforeRewrite(const char* path);

    // What the backup has come to so far: copied also while the version is only kept.
    Backup outcome() const { return outcome_; }
    // Whether the backup waits for finish(): the version is kept.
    bool pending() const { return kept_.has_value(); }
    // The stamp of the version kept, when it is kept.
    std::optional<platform::FileStamp> kept_stamp() const;

    // Ends a pending backup once the dictionary has been written anew, or not: the kept
    // version takes the backup's place, or the copy is made now of a dictionary that was left
    // as it was. What the backup came to.
    Backup finish();

  private:
    std::string path_;
    std::optional<platform::KeptVersion> kept_;
    Backup outcome_ = Backup::copied;
};
