// Files and folders.
//
// Paths in memory are code page 852, relative to the working directory, with '/' as the
// folder separator: the program's own form. A '\\' is taken as a separator too, so that a path
// in command form, or one read from a file, names the same file. On disk names are Unicode:
// UTF-8 with '/' on POSIX systems (native_path), UTF-16 on Windows (wide_path).
//
// Every file opened is closed by its owner's destructor. Writes are never partial: an
// append puts the whole record on disk or cuts the file back to its old size, and a file
// replaced as a whole is written to a temporary file in its own folder, synced and renamed
// over the old one, so that a crash, a kill or a full disk leaves the old file or the new
// one, never a mix (platform/replace_file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The on-disk name of a code page 852 path, as UTF-8 with the system's folder separator.
std::string native_path(std::string_view path);

// Whether the system takes `name` (code page 852, no folder) as the name of an ordinary file
// in a folder: too long for the file system, or not allowed (on Windows: characters such as
// '<' or '|', a device name such as CON or NUL, a blank or a dot at the end).
enum class FileNameCheck { usable, too_long, not_allowed };
FileNameCheck check_file_name(std::string_view name);

// Whether Windows takes `name` for a device, whatever its extension and case: CON, PRN, AUX,
// NUL, COM0 to COM9, LPT0 to LPT9, CONIN$, CONOUT$ ("nul.txt", "Com1.dat"). Such a name is no
// file's on Windows, so neither is it for a file that a shared folder may carry there.
bool names_windows_device(std::string_view name);

enum class FileError;

// What tells one state of a file from another: its size, its modification time and which
// file it is (a file replaced by a rename is another file).
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const FileStamp&) const = default;
};

// An open file: reads through a buffer, appends whole records. Binary, no translation.
class File {
  public:
    enum class Mode {
        read,         // must exist
        append,       // created when missing; writes go to the end
        read_append,  // created when missing; reads anywhere, writes go to the end
    };

    static std::optional<File> open(std::string_view path, Mode mode);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // The size on disk now, and the read position, in bytes.
    std::uint64_t size() const;
    // The stamp of the open file now.
    FileStamp stamp() const;
    std::uint64_t position() const { return position_; }
    void seek(std::uint64_t offset) { position_ = offset; }

    // Reads up to `count` bytes at the position and moves past them; fewer at the end.
    std::size_t read(void* data, std::size_t count);
    // The byte at the position, moving past it; -1 at the end of the file.
    int get();
    // Reads at `offset` without moving the position.
    std::size_t read_at(std::uint64_t offset, void* data, std::size_t count);

    // Appends all of `bytes` or nothing: on a failure the file is cut back to its old size.
    bool append(std::string_view bytes);

    // Cuts the file back to its first `size` bytes and syncs it: for a record that a kill
    // left cut short at the end. False when `size` lies past the end (a file is never made
    // longer), or the cut or the sync fails.
    bool cut(std::uint64_t size);

  private:
    friend std::optional<File> open_file(std::string_view, Mode, FileError&);
    friend int descriptor_of(const File& file);
    File(int descriptor, std::string_view path);
    bool fill(std::uint64_t offset);

    int descriptor_ = -1;
    std::string path_;
    std::uint64_t position_ = 0;
    std::vector<char> buffer_;
    std::uint64_t buffer_offset_ = 0;  // file offset of buffer_[0]
};

// The whole content of a file, or nothing when it does not open.
std::optional<std::string> read_file(std::string_view path);

// The size of a file, or nothing when there is no such file.
std::optional<std::uint64_t> file_size(std::string_view path);

bool file_exists(std::string_view path);

// Replaces the file at `path` (or creates it) with `bytes`, atomically. The new file keeps
// the old one's permission bits; a symbolic link is followed, so the file it points to is
// replaced and the link stays. On a failure the old file stays and false is returned.
bool replace_file(std::string_view path, std::string_view bytes);

// Copies `from` to `to` byte for byte; `to` is replaced atomically.
bool copy_file(std::string_view from, std::string_view to);

// Why a file operation failed.
enum class FileError {
    none,
    missing,      // no such file, or no such folder on its path
    exists,       // something of that name is there already (create_file)
    not_regular,  // a folder, device, FIFO or socket: never opened, replaced or copied
    outside,      // a symbolic link in a folder leading out of that folder
    denied,       // no permission
    in_use,       // another program holds the file open, and the system will not replace or
                  // remove it while it does (Windows before POSIX renames, other file systems)
    unsupported,  // the file system cannot do it (a link to another file system, say)
    failed,       // anything else: a full disk, an input/output error, a file-size limit
};

// The rules every function below keeps, and File::open, read_file, replace_file and
// copy_file with them:
// - Only regular files are opened, replaced or copied. The type is looked at without
//   blocking (a FIFO or a device is opened non-blocking, seen for what it is and closed), so
//   nothing found on disk can make the program wait.
// - A symbolic link is followed. For a relative path with a folder part ("Moje/a.dat",
//   "BAK\\a.dat.BAK") the file it leads to must lie directly in that same folder: a link
//   there never leads the program anywhere else.
// - A file written whole goes to a temporary file beside it, named "." + its name + "." and
//   six letters or digits, locked while it is written (see remove_leftover_temporaries).

std::optional<File> open_file(std::string_view path, File::Mode mode, FileError& error);
std::optional<std::string> read_file(std::string_view path, FileError& error);
bool replace_file(std::string_view path, std::string_view bytes, FileError& error);

// Copies a regular file byte for byte without holding it in memory; `to` is replaced
// atomically and gets the permission bits of `from`.
bool copy_file(std::string_view from, std::string_view to, FileError& error);

// Creates the file at `path` holding `bytes`, all or nothing: it appears whole or not at
// all. Fails with FileError::exists when anything of that name is there already.
bool create_file(std::string_view path, std::string_view bytes, FileError& error);

// Deletes the name `path` (a link itself, not what it points to), printing nothing; the
// folder is synced.
bool remove_file(std::string_view path, FileError& error);

// Renames a file within its folder, replacing whatever has the new name; the folder is
// synced.
bool rename_file(std::string_view from, std::string_view to, FileError& error);

// Whether anything has the name `path`: a file of any kind, or a link even if it leads
// nowhere.
bool name_taken(std::string_view path);

// Whether `path` names something that is neither a regular file nor a symbolic link: a
// folder, a device, a FIFO or a socket.
bool is_special_file(std::string_view path);

// Whether `path` names a symbolic link (on Windows: any reparse point), whatever it leads to.
bool is_link(std::string_view path);

// The names of the regular files in `folder` (links left out), in code page 852; names
// that code page 852 cannot spell are left out.
std::vector<std::string> regular_files_in(std::string_view folder);

// Removes what an interrupted write left in `folder`: temporary files whose stem (the name
// between the leading "." and the last ".", as it stands on disk) `ours` accepts, or which
// was cut to fit a long name. A temporary file that a running writer still holds locked is
// left alone.
void remove_leftover_temporaries(std::string_view folder,
                                 const std::function<bool(std::string_view stem)>& ours);

// Makes a folder; a folder that exists is left alone.
bool make_folder(std::string_view path);

// Deletes a file. On a failure a one-line Polish report naming the file is printed at the
// cursor, where a command interpreter would have printed its own, and false is returned.
bool delete_file(std::string_view path);

// Prints the one-line Polish report of a failed deletion of `path` at the cursor, as
// delete_file does.
void report_failed_deletion(std::string_view path, FileError error);

// The steps of a write at which tests may inject a failure.
enum class WriteStep {
    append,
    create_temporary,
    write_temporary,
    sync_temporary,
    close_temporary,
    rename,
    sync_folder,
    cut,
};

// For tests: called before each write step with the step and the file's path; returning
// false makes the step fail as a full disk would. Empty by default.
void set_write_fault_hook(std::function<bool(WriteStep, std::string_view path)> hook);

// The stamp of the file at `path`, or nothing when there is no such file.
std::optional<FileStamp> file_stamp(std::string_view path);

// Replaces the bytes from `cut_start` up to `cut_end` of the file at `path` by `bytes`,
// every other byte kept, with the guarantees of replace_file: the new file is written to a
// temporary file beside it (the bytes in front of the cut, `bytes`, the bytes behind it),
// synced and renamed over the old one. Memory does not grow with the file. False, with the old file
// untouched, when the file is missing, the cut lies outside it, the file opened has another stamp
// than `expected` (when given), or a write fails.
bool replace_file_range(std::string_view path, std::uint64_t cut_start, std::uint64_t cut_end,
                        std::string_view bytes,
                        const std::optional<FileStamp>& expected = std::nullopt);
// The same, with the cause of a failure.
bool replace_file_range(std::string_view path, std::uint64_t cut_start, std::uint64_t cut_end,
                        std::string_view bytes, const std::optional<FileStamp>& expected,
                        FileError& error);

}  // namespace platform
