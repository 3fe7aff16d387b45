// The steps of a whole-file write on POSIX systems (the protocol: platform/replace_file.cpp).
#include "platform/replace_steps.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptors.hpp"
#include "platform/posix/open_files.hpp"

namespace platform {

// Links are followed before the check, so it judges the file that would really be replaced. A
// target that lstat cannot find passes, which lets a new file be written.
std::optional<NativePath> write_target(std::string_view path, FileError& error) {
    auto target = target_of(path, error);
    if (!target) return std::nullopt;
    struct stat info {};
    if (lstat(target->c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = FileError::not_regular;
        return std::nullopt;
    }
    return target;
}

Permissions permissions_of(const NativePath& target) {
    struct stat old {};
    if (stat(target.c_str(), &old) != 0) return new_file_permissions();
    // 07777 keeps the set-user-ID, set-group-ID and sticky bits along with the ordinary nine.
    return old.st_mode & 07777;
}

Permissions new_file_permissions() {
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0666 &
    // ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

Permissions copy_permissions(const File& source, const NativePath&) {
    struct stat info {};
    if (fstat(descriptor_of(source), &info) != 0) return new_file_permissions();
    // Unlike permissions_of, this drops the three special bits, so a copy of a 04755 file gets
    // 0755.
    return info.st_mode & 0777;
}

bool move_into_place(const NativePath& temporary, const NativePath& target, bool replace,
                     Permissions) {
    if (replace) return ::rename(temporary.c_str(), target.c_str()) == 0;
    // The kernel checks for an existing target and renames in one step, so a file that appears
    // meanwhile is not overwritten.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // These two errors mean that the flag or the call is not supported; any other, such as EEXIST,
    // is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link also refuses to replace.
    if (::link(temporary.c_str(), target.c_str()) != 0) return false;
    ::unlink(temporary.c_str());
    return true;
}

bool sync_folder_of(const NativePath& file) {
    // The new name is an entry in the folder, so the folder itself must be synced for a rename to
    // survive a power cut.
    const Descriptor folder(::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.valid() && fsync(folder.get()) == 0;
}

void remove_name(const NativePath& path) {
    ::unlink(path.c_str());
}

// A system that refuses changes nothing.
void start_writeback(int file) {
    // A length of 0 reaches to the end of the file; the call starts the writing without waiting
    // for it to finish.
    [[maybe_unused]] const int started = sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace platform
