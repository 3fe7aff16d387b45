// Temporary files on POSIX systems: their names, the lock a writer holds on its temporary
// file, and the start-up sweep that removes only the ones nobody holds.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/posix/open_files.hpp"
#include "platform/replace_steps.hpp"

namespace platform {
namespace {

// A temporary file's name: a dot, the stem, a dot and six random characters.
constexpr std::size_t name_limit = 255;
constexpr std::size_t temporary_added = std::string_view("..XXXXXX").size();

// The part of a file's name that its temporary file's name repeats, cut so that the temporary
// name fits the file system even when the file's own name is nearly as long as a name may
// be. Never cuts a UTF-8 character in two.
std::string temporary_stem(const std::string& name) {
    std::size_t length = std::min(name.size(), name_limit - temporary_added);
    while (length > 0 && length < name.size() &&
           (static_cast<unsigned char>(name[length]) & 0xC0u) == 0x80u) {
        --length;
    }
    return name.substr(0, length);
}

struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

// The file is locked, so that no start-up sweep takes it while it is written; the lock lives
// on in `hold` until the file has its real name. A file swept between its making and its lock
// is made anew.
bool create_temporary(const NativePath& target, Permissions permissions, Temporary& temporary) {
    const std::string folder = folder_of(target);
    const auto slash = target.rfind('/');
    const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name = folder + "/." + temporary_stem(file) + ".XXXXXX";
        Descriptor made(mkostemp(name.data(), O_CLOEXEC));
        if (!made.valid()) return false;
        const auto give_up = [&name] {
            const int cause = errno;
            ::unlink(name.c_str());
            errno = cause;
            return false;
        };
        struct stat info {};
        if (flock(made.get(), LOCK_EX) != 0 || fstat(made.get(), &info) != 0) return give_up();
        if (info.st_nlink == 0) continue;  // swept before it was locked
        Descriptor hold(dup(made.get()));
        if (!hold.valid() || fchmod(made.get(), static_cast<mode_t>(permissions)) != 0) {
            return give_up();
        }
        temporary.descriptor = made.release();
        temporary.hold = hold.release();
        temporary.name = std::move(name);
        return true;
    }
    errno = EAGAIN;
    return false;
}

void remove_leftover_temporaries(std::string_view folder,
                                 const std::function<bool(std::string_view stem)>& ours) {
    remove_leftover_temporaries_in(native_path(folder), ours);
}

void remove_leftover_temporaries_in(const NativePath& folder,
                                    const std::function<bool(std::string_view stem)>& ours) {
    const std::unique_ptr<DIR, FolderCloser> directory(opendir(folder.c_str()));
    if (!directory) return;
    std::vector<std::string> leftovers;
    while (const dirent* item = readdir(directory.get())) {
        const std::string_view name = item->d_name;
        const auto stem = stem_of_temporary(name);
        // A stem cut to fit a long name may belong to any file of that folder.
        if (stem && (ours(*stem) || stem->size() + 3 >= name_limit - temporary_added)) {
            leftovers.emplace_back(name);
        }
    }
    for (const std::string& name : leftovers) {
        const Descriptor file(openat(dirfd(directory.get()), name.c_str(),
                                     O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        // A writer holds its temporary file locked: only an abandoned one gives its lock.
        if (file.valid() && fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
            flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirfd(directory.get()), name.c_str(), 0);
        }
    }
}

}  // namespace platform
