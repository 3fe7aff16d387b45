// A preloaded library that watches the program's write-side file calls, for the fault trials.
//
// Every call that can change what is on disk is counted in the order the program makes it:
// writes to regular files, truncation, syncs, creating files (an open that creates or
// truncates, a temporary file), renames, links, deletions, new folders, changed permission
// bits, and the locks taken on regular files (flock: a dictionary's lock, a writer's hold on
// its temporary file), which a write waits for or gives up on. Calls that change nothing (making a
// folder that exists, opening an existing file with O_CREAT) and everything that goes to the
// terminal are not counted, and neither is closing a file (a kill there is a kill just before the
// next call).
//
// Set by the trial harness in the environment:
//   TRELVIK_TRIAL_EVENTS  the number of an inherited descriptor that receives one line per
//                         event: "C <n> <call> <what>" for each counted call, "I <n>" when the
//                         n-th call was made to fail, "W <n>" when the program is about to
//                         wait for a key with no key pending, having written n bytes to its
//                         standard output so far, "S <call> <what>" for a file written
//                         through stdio (which this library cannot see into).
//   TRELVIK_TRIAL_AT      the number of the counted call to act on (from 1); 0 or unset: none.
//   TRELVIK_TRIAL_ACTION  "kill": SIGKILL just before that call is made; "ENOSPC" or "EIO":
//                         the call is not made and fails with that error; "short": a write
//                         puts only the first half of its bytes on disk and says so, as a
//                         write does when the disk fills up in the middle of it.
//   TRELVIK_TRIAL_ALSO_AT, TRELVIK_TRIAL_ALSO_ACTION
//                         a second call to act on, and how: for what a program does after
//                         a failed call (a disk that is full stays full).
//
// The library's own output goes through raw system calls, so it never counts itself.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

enum class Action { none, kill, fail, shorten };

// What to do at one counted call.
struct Fault {
    long at = 0;
    Action action = Action::none;
    int error = 0;
};

struct Config {
    int events = -1;
    Fault first;
    Fault also;
};

long number_from_environment(const char* name, long fallback) {
    const char* text = getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    return *end == '\0' ? value : fallback;
}

Fault fault_from_environment(const char* at_name, const char* action_name) {
    Fault f;
    f.at = number_from_environment(at_name, 0);
    const char* action = getenv(action_name);
    if (action != nullptr && strcmp(action, "kill") == 0) {
        f.action = Action::kill;
    } else if (action != nullptr && strcmp(action, "ENOSPC") == 0) {
        f.action = Action::fail;
        f.error = ENOSPC;
    } else if (action != nullptr && strcmp(action, "EIO") == 0) {
        f.action = Action::fail;
        f.error = EIO;
    } else if (action != nullptr && strcmp(action, "short") == 0) {
        f.action = Action::shorten;
    }
    return f;
}

const Config& config() {
    static const Config loaded = [] {
        Config c;
        c.events = static_cast<int>(number_from_environment("TRELVIK_TRIAL_EVENTS", -1));
        c.first = fault_from_environment("TRELVIK_TRIAL_AT", "TRELVIK_TRIAL_ACTION");
        c.also = fault_from_environment("TRELVIK_TRIAL_ALSO_AT", "TRELVIK_TRIAL_ALSO_ACTION");
        return c;
    }();
    return loaded;
}

std::atomic<long> counted{0};
std::atomic<bool> halve_write{false};  // the write being made puts half its bytes on disk
std::atomic<long> shown{0};            // bytes written to standard output

// Sends one event line; a line is short, so the pipe takes it whole.
void send_event(const char* kind, long number, const char* call, const char* what) {
    const int events = config().events;
    if (events < 0) return;
    char line[1024];
    int length;
    if (call == nullptr) {
        length = snprintf(line, sizeof line, "%s %ld\n", kind, number);
    } else if (number > 0) {
        length = snprintf(line, sizeof line, "%s %ld %s %s\n", kind, number, call, what);
    } else {
        length = snprintf(line, sizeof line, "%s %s %s\n", kind, call, what);
    }
    if (length <= 0) return;
    if (length >= static_cast<int>(sizeof line)) {
        length = sizeof line;
        line[length - 1] = '\n';
    }
    // Nothing in a line may break the line apart.
    for (int i = 0; i < length - 1; ++i) {
        if (line[i] == '\n') line[i] = ' ';
    }
    long done = 0;
    while (done < length) {
        const long written = syscall(SYS_write, events, line + done, length - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += written;
    }
}

// What a descriptor names, for the event line.
void describe_descriptor(int fd, char* out, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long length = syscall(SYS_readlink, link, out, size - 1);
    if (length <= 0) {
        snprintf(out, size, "fd%d", fd);
    } else {
        out[length] = '\0';
    }
}

// Counts one write-side call. True when the call must fail instead of being made; the
// error is then set. Does not return when the program is to be killed here.
bool intercept(const char* call, const char* what) {
    const int saved = errno;
    const long number = ++counted;
    send_event("C", number, call, what);
    for (const Fault* f : {&config().first, &config().also}) {
        if (number != f->at) continue;
        if (f->action == Action::kill) {
            syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
            for (;;) pause();
        }
        if (f->action == Action::fail) {
            send_event("I", number, nullptr, nullptr);
            errno = f->error;
            return true;
        }
        if (f->action == Action::shorten && strcmp(call, "write") == 0) halve_write = true;
    }
    errno = saved;
    return false;
}

bool intercept_descriptor(const char* call, int fd) {
    char what[512];
    describe_descriptor(fd, what, sizeof what);
    return intercept(call, what);
}

// A path relative to a folder descriptor, for the event line.
void describe_at(int dirfd, const char* path, char* out, size_t size) {
    if (path != nullptr && (path[0] == '/' || dirfd == AT_FDCWD)) {
        snprintf(out, size, "%s", path);
        return;
    }
    char folder[512];
    describe_descriptor(dirfd, folder, sizeof folder);
    snprintf(out, size, "%s/%s", folder, path != nullptr ? path : "");
}

bool is_regular(int fd) {
    struct stat info {};
    return syscall(SYS_fstat, fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool is_regular_or_folder(int fd) {
    struct stat info {};
    return syscall(SYS_fstat, fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

bool exists_at(int dirfd, const char* path) {
    struct stat info {};
    return syscall(SYS_newfstatat, dirfd, path, &info, 0) == 0;
}

bool exists_no_follow(int dirfd, const char* path) {
    struct stat info {};
    return syscall(SYS_newfstatat, dirfd, path, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether an open with these flags may change the file system.
bool open_changes_disk(int dirfd, const char* path, int flags) {
    if ((flags & O_TMPFILE) == O_TMPFILE) return true;
    if ((flags & O_TRUNC) != 0 && (flags & O_ACCMODE) != O_RDONLY) return true;
    return (flags & O_CREAT) != 0 && !exists_at(dirfd, path);
}

const char* open_name(int flags) {
    if ((flags & O_TMPFILE) == O_TMPFILE) return "open(O_TMPFILE)";
    if ((flags & O_TRUNC) != 0) return "open(O_TRUNC)";
    return "open(O_CREAT)";
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

#define REAL(name) static const auto real_##name = real<decltype(&name)>(#name)

// Whether the program is about to block on standard input with nothing to read.
void note_key_wait(const struct pollfd* fds, nfds_t count, bool blocking) {
    if (!blocking) return;
    bool watches_input = false;
    for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].fd == STDIN_FILENO && (fds[i].events & POLLIN) != 0) watches_input = true;
    }
    if (!watches_input) return;
    struct pollfd probe {
        STDIN_FILENO, POLLIN, 0
    };
    const int saved = errno;
    if (syscall(SYS_poll, &probe, 1, 0) == 0) send_event("W", shown, nullptr, nullptr);
    errno = saved;
}

int open_at(const char* call, int dirfd, const char* path, int flags, mode_t mode,
            int (*make)(int, const char*, int, mode_t)) {
    if (open_changes_disk(dirfd, path, flags)) {
        char what[1024];
        describe_at(dirfd, path, what, sizeof what);
        if (intercept(call, what)) return -1;
    }
    return make(dirfd, path, flags, mode);
}

int real_openat_call(int dirfd, const char* path, int flags, mode_t mode) {
    return static_cast<int>(syscall(SYS_openat, dirfd, path, flags | O_LARGEFILE, mode));
}

mode_t mode_argument(int flags, va_list arguments) {
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        return static_cast<mode_t>(va_arg(arguments, unsigned));
    }
    return 0;
}

bool stdio_writes(const char* mode) {
    return mode != nullptr && (strchr(mode, 'w') != nullptr || strchr(mode, 'a') != nullptr ||
                               strchr(mode, '+') != nullptr);
}

}  // namespace

extern "C" {

// Opening and creating files. The opens go straight to the system call, which is what the
// library's own open does.
int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_at(open_name(flags), AT_FDCWD, path, flags, mode, real_openat_call);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_at(open_name(flags), AT_FDCWD, path, flags, mode, real_openat_call);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_at(open_name(flags), dirfd, path, flags, mode, real_openat_call);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_at(open_name(flags), dirfd, path, flags, mode, real_openat_call);
}

// The checked forms that _FORTIFY_SOURCE calls for opens without O_CREAT.
int __open_2(const char* path, int flags) {
    return open_at(open_name(flags), AT_FDCWD, path, flags, 0, real_openat_call);
}
int __open64_2(const char* path, int flags) {
    return open_at(open_name(flags), AT_FDCWD, path, flags, 0, real_openat_call);
}
int __openat_2(int dirfd, const char* path, int flags) {
    return open_at(open_name(flags), dirfd, path, flags, 0, real_openat_call);
}
int __openat64_2(int dirfd, const char* path, int flags) {
    return open_at(open_name(flags), dirfd, path, flags, 0, real_openat_call);
}

int creat(const char* path, mode_t mode) {
    return open_at("creat", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode, real_openat_call);
}
int creat64(const char* path, mode_t mode) {
    return open_at("creat", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode, real_openat_call);
}

int mkstemp(char* pattern) {
    REAL(mkstemp);
    if (intercept("mkstemp", pattern)) return -1;
    return real_mkstemp(pattern);
}
int mkstemp64(char* pattern) {
    REAL(mkstemp64);
    if (intercept("mkstemp", pattern)) return -1;
    return real_mkstemp64(pattern);
}
int mkostemp(char* pattern, int flags) {
    REAL(mkostemp);
    if (intercept("mkostemp", pattern)) return -1;
    return real_mkostemp(pattern, flags);
}
int mkostemp64(char* pattern, int flags) {
    REAL(mkostemp64);
    if (intercept("mkostemp", pattern)) return -1;
    return real_mkostemp64(pattern, flags);
}
int mkstemps(char* pattern, int suffix) {
    REAL(mkstemps);
    if (intercept("mkstemps", pattern)) return -1;
    return real_mkstemps(pattern, suffix);
}
int mkostemps(char* pattern, int suffix, int flags) {
    REAL(mkostemps);
    if (intercept("mkostemps", pattern)) return -1;
    return real_mkostemps(pattern, suffix, flags);
}
char* mkdtemp(char* pattern) {
    REAL(mkdtemp);
    if (intercept("mkdtemp", pattern)) return nullptr;
    return real_mkdtemp(pattern);
}

// Writing.
ssize_t write(int fd, const void* data, size_t size) {
    REAL(write);
    if (fd == STDOUT_FILENO && !is_regular(fd)) {
        const ssize_t written = real_write(fd, data, size);
        if (written > 0) shown += written;
        return written;
    }
    if (is_regular(fd) && intercept_descriptor("write", fd)) return -1;
    if (halve_write.exchange(false) && size > 1) size /= 2;
    return real_write(fd, data, size);
}
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    REAL(pwrite);
    if (is_regular(fd) && intercept_descriptor("pwrite", fd)) return -1;
    return real_pwrite(fd, data, size, offset);
}
ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    REAL(pwrite64);
    if (is_regular(fd) && intercept_descriptor("pwrite", fd)) return -1;
    return real_pwrite64(fd, data, size, offset);
}
ssize_t writev(int fd, const struct iovec* parts, int count) {
    REAL(writev);
    if (fd == STDOUT_FILENO && !is_regular(fd)) {
        const ssize_t written = real_writev(fd, parts, count);
        if (written > 0) shown += written;
        return written;
    }
    if (is_regular(fd) && intercept_descriptor("writev", fd)) return -1;
    return real_writev(fd, parts, count);
}
ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t offset) {
    REAL(pwritev);
    if (is_regular(fd) && intercept_descriptor("pwritev", fd)) return -1;
    return real_pwritev(fd, parts, count, offset);
}
ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t size,
                        unsigned int flags) {
    REAL(copy_file_range);
    if (intercept_descriptor("copy_file_range", out)) return -1;
    return real_copy_file_range(in, in_offset, out, out_offset, size, flags);
}
ssize_t sendfile(int out, int in, off_t* offset, size_t size) {
    REAL(sendfile);
    if (is_regular(out) && intercept_descriptor("sendfile", out)) return -1;
    return real_sendfile(out, in, offset, size);
}
ssize_t sendfile64(int out, int in, off64_t* offset, size_t size) {
    REAL(sendfile64);
    if (is_regular(out) && intercept_descriptor("sendfile", out)) return -1;
    return real_sendfile64(out, in, offset, size);
}

// Sizes, syncs and permissions.
int ftruncate(int fd, off_t size) {
    REAL(ftruncate);
    if (intercept_descriptor("ftruncate", fd)) return -1;
    return real_ftruncate(fd, size);
}
int ftruncate64(int fd, off64_t size) {
    REAL(ftruncate64);
    if (intercept_descriptor("ftruncate", fd)) return -1;
    return real_ftruncate64(fd, size);
}
int truncate(const char* path, off_t size) {
    REAL(truncate);
    if (intercept("truncate", path)) return -1;
    return real_truncate(path, size);
}
int fallocate(int fd, int mode, off_t offset, off_t size) {
    REAL(fallocate);
    if (intercept_descriptor("fallocate", fd)) return -1;
    return real_fallocate(fd, mode, offset, size);
}
int posix_fallocate(int fd, off_t offset, off_t size) {
    REAL(posix_fallocate);
    if (intercept_descriptor("posix_fallocate", fd)) return errno;
    return real_posix_fallocate(fd, offset, size);
}
int fsync(int fd) {
    REAL(fsync);
    if (is_regular_or_folder(fd) && intercept_descriptor("fsync", fd)) return -1;
    return real_fsync(fd);
}
int fdatasync(int fd) {
    REAL(fdatasync);
    if (is_regular_or_folder(fd) && intercept_descriptor("fdatasync", fd)) return -1;
    return real_fdatasync(fd);
}
int syncfs(int fd) {
    REAL(syncfs);
    if (intercept_descriptor("syncfs", fd)) return -1;
    return real_syncfs(fd);
}
int fchmod(int fd, mode_t mode) {
    REAL(fchmod);
    if (intercept_descriptor("fchmod", fd)) return -1;
    return real_fchmod(fd, mode);
}
int chmod(const char* path, mode_t mode) {
    REAL(chmod);
    if (intercept("chmod", path)) return -1;
    return real_chmod(path, mode);
}
int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    REAL(fchmodat);
    char what[1024];
    describe_at(dirfd, path, what, sizeof what);
    if (intercept("fchmodat", what)) return -1;
    return real_fchmodat(dirfd, path, mode, flags);
}
int fchown(int fd, uid_t owner, gid_t group) {
    REAL(fchown);
    if (intercept_descriptor("fchown", fd)) return -1;
    return real_fchown(fd, owner, group);
}

// Locks.
int flock(int fd, int operation) {
    REAL(flock);
    if (is_regular(fd) && intercept_descriptor("flock", fd)) return -1;
    return real_flock(fd, operation);
}

// Names: renames, links, deletions, folders.
int rename(const char* from, const char* to) {
    REAL(rename);
    if (intercept("rename", to)) return -1;
    return real_rename(from, to);
}
int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    REAL(renameat);
    char what[1024];
    describe_at(to_dir, to, what, sizeof what);
    if (intercept("renameat", what)) return -1;
    return real_renameat(from_dir, from, to_dir, to);
}
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
    REAL(renameat2);
    char what[1024];
    describe_at(to_dir, to, what, sizeof what);
    if (intercept("renameat2", what)) return -1;
    return real_renameat2(from_dir, from, to_dir, to, flags);
}
int link(const char* from, const char* to) {
    REAL(link);
    if (intercept("link", to)) return -1;
    return real_link(from, to);
}
int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    REAL(linkat);
    char what[1024];
    describe_at(to_dir, to, what, sizeof what);
    if (intercept("linkat", what)) return -1;
    return real_linkat(from_dir, from, to_dir, to, flags);
}
int symlink(const char* target, const char* path) {
    REAL(symlink);
    if (intercept("symlink", path)) return -1;
    return real_symlink(target, path);
}
int symlinkat(const char* target, int dirfd, const char* path) {
    REAL(symlinkat);
    char what[1024];
    describe_at(dirfd, path, what, sizeof what);
    if (intercept("symlinkat", what)) return -1;
    return real_symlinkat(target, dirfd, path);
}
int unlink(const char* path) {
    REAL(unlink);
    if (intercept("unlink", path)) return -1;
    return real_unlink(path);
}
int unlinkat(int dirfd, const char* path, int flags) {
    REAL(unlinkat);
    char what[1024];
    describe_at(dirfd, path, what, sizeof what);
    if (intercept("unlinkat", what)) return -1;
    return real_unlinkat(dirfd, path, flags);
}
int remove(const char* path) {
    REAL(remove);
    if (intercept("remove", path)) return -1;
    return real_remove(path);
}
int rmdir(const char* path) {
    REAL(rmdir);
    if (intercept("rmdir", path)) return -1;
    return real_rmdir(path);
}
int mkdir(const char* path, mode_t mode) {
    REAL(mkdir);
    if (!exists_no_follow(AT_FDCWD, path) && intercept("mkdir", path)) return -1;
    return real_mkdir(path, mode);
}
int mkdirat(int dirfd, const char* path, mode_t mode) {
    REAL(mkdirat);
    if (!exists_no_follow(dirfd, path)) {
        char what[1024];
        describe_at(dirfd, path, what, sizeof what);
        if (intercept("mkdirat", what)) return -1;
    }
    return real_mkdirat(dirfd, path, mode);
}

// Files written through stdio: their writes happen inside the C library, out of sight, so
// the trial is told and refuses to trust its count.
FILE* fopen(const char* path, const char* mode) {
    REAL(fopen);
    if (stdio_writes(mode)) send_event("S", 0, "fopen", path);
    return real_fopen(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
    REAL(fopen64);
    if (stdio_writes(mode)) send_event("S", 0, "fopen", path);
    return real_fopen64(path, mode);
}
FILE* fdopen(int fd, const char* mode) {
    REAL(fdopen);
    if (stdio_writes(mode) && is_regular(fd)) send_event("S", 0, "fdopen", "");
    return real_fdopen(fd, mode);
}

// Waiting for a key: the trial steps on only when the program waits with nothing to read.
int poll(struct pollfd* fds, nfds_t count, int timeout) {
    REAL(poll);
    note_key_wait(fds, count, timeout < 0);
    return real_poll(fds, count, timeout);
}
int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    REAL(ppoll);
    note_key_wait(fds, count, timeout == nullptr);
    return real_ppoll(fds, count, timeout, mask);
}
ssize_t read(int fd, void* data, size_t size) {
    REAL(read);
    if (fd == STDIN_FILENO) {
        const int flags = static_cast<int>(syscall(SYS_fcntl, fd, F_GETFL));
        if (flags >= 0 && (flags & O_NONBLOCK) == 0) {
            const struct pollfd input { STDIN_FILENO, POLLIN, 0 };
            note_key_wait(&input, 1, true);
        }
    }
    return real_read(fd, data, size);
}

}  // extern "C"
