// The checked output writer: buffering, the temporary beside the file and
// its rename into place, and the list of temporaries that a fatal signal
// removes.  See output.h.
#include "support/output.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "support/fatal_signals.h"

namespace {

constexpr size_t buffer_limit = 1 << 16;

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where writing a path lands, links followed.
struct ResolvedOutput {
    int error = 0;        // why it resolves nowhere (ELOOP: a loop of links); 0: resolved
    bool exists = false;  // an existing file, described by info
    struct stat info {};
    std::string file;  // the file written: for a regular or new one, its folder made absolute
};

// The folder `folder` made absolute with its links followed; as it is when
// it does not exist (creating the file there then fails with the reason).
std::string absolute_folder(const std::string& folder)
{
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (!resolved) return folder;
    std::string absolute = resolved;
    std::free(resolved);
    return absolute;
}

std::string in_folder(const std::string& folder, const std::string& base)
{
    return folder == "/" ? "/" + base : folder + "/" + base;
}

// "-" is standard output.  A link to a file that does not exist yet
// resolves to that file, so that writing creates it (as the shell's >
// does) and the link stays a link.
ResolvedOutput resolve_output(const std::string& path)
{
    ResolvedOutput out;
    if (path == "-") {
        out.exists = ::fstat(STDOUT_FILENO, &out.info) == 0;
        if (!out.exists) out.error = errno;
        out.file = "/dev/stdout";
        return out;
    }
    if (::stat(path.c_str(), &out.info) == 0) {
        out.exists = true;
        out.file = path;
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            out.file = resolved;
            std::free(resolved);
        }
        return out;
    }
    if (errno != ENOENT) {
        out.error = errno;  // a loop of links, a folder that cannot be searched
        return out;
    }
    // Nothing there yet, or a chain of links that ends where nothing is:
    // follow the chain to the name to create.
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat entry;
        if (::lstat(current.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) break;
        if (links == 40) {  // as the kernel counts
            out.error = ELOOP;
            return out;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n < 0) {
            out.error = errno;
            return out;
        }
        const std::string text(target, static_cast<size_t>(n));
        current = !text.empty() && text.front() == '/' ? text : in_folder(folder_of(current), text);
    }
    out.file = in_folder(absolute_folder(folder_of(current)), base_of(current));
    return out;
}

// Whether nothing in `folder` can be renamed or removed (the append-only
// attribute), so that a temporary could never be put in place or taken
// away.  False where the file system has no such attribute.
bool append_only(const std::string& folder)
{
#if defined(FS_IOC_GETFLAGS) && defined(FS_APPEND_FL)
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    const bool is = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL);
    ::close(fd);
    return is;
#else
    (void)folder;
    return false;
#endif
}

// The temporaries that exist, so that a signal that ends the program (Ctrl-C,
// a reader of standard output that has gone, a file-size limit, a crash)
// removes them on its way out instead of leaving them behind.  The clean-up
// runs in the signal handler and uses unlink only, which is
// async-signal-safe.  The list has no fixed size: it only grows, one entry
// for the most temporaries that existed at once, and an entry is never freed
// or moved once linked, so the handler can walk it at any moment without a
// lock; an entry whose temporary is gone is reused for a later name that
// fits.  Entries are added with every signal blocked (Output::open).
}  // namespace

struct ListedTemporary {
    char* name = nullptr;  // nul-terminated, in `folder`; read by the handler only while in_use
    size_t capacity = 0;   // bytes of `name`
    volatile sig_atomic_t folder = -1;
    volatile sig_atomic_t in_use = 0;
    ListedTemporary* next = nullptr;
};

namespace {

std::atomic<ListedTemporary*> listed_temporaries{nullptr};

void remove_temporaries()
{
    for (ListedTemporary* t = listed_temporaries.load(std::memory_order_acquire); t; t = t->next)
        if (t->in_use) ::unlinkat(t->folder, t->name, 0);
}

// Lists `name` in the folder `folder`; nullptr when no memory is left for
// it (the temporary is then written unlisted, as before the list existed).
ListedTemporary* list_temporary(int folder, const std::string& name)
{
    ListedTemporary* entry = nullptr;
    for (ListedTemporary* t = listed_temporaries.load(std::memory_order_acquire); t && !entry; t = t->next)
        if (!t->in_use && t->capacity > name.size()) entry = t;
    if (!entry) {
        entry = new (std::nothrow) ListedTemporary;
        char* text = entry ? new (std::nothrow) char[name.size() + 1] : nullptr;
        if (!text) {
            delete entry;
            return nullptr;
        }
        entry->name = text;
        entry->capacity = name.size() + 1;
        entry->next = listed_temporaries.load(std::memory_order_relaxed);
        listed_temporaries.store(entry, std::memory_order_release);
    }
    std::memcpy(entry->name, name.c_str(), name.size() + 1);
    entry->folder = folder;
    std::atomic_signal_fence(std::memory_order_release);  // the name is in place before the handler can see it
    entry->in_use = 1;
    add_fatal_cleanup(remove_temporaries);
    return entry;
}

// The temporary's name for a file named `base`: ".BASE.XXXXXX", with as
// much of BASE as fits in `longest` bytes (a name the folder's file system
// takes), cut between characters, so that any name that fits has a
// temporary that fits.
std::string temporary_pattern(const std::string& base, long longest)
{
    constexpr size_t added = 8;  // the dot before, the dot and six letters after
    size_t keep = base.size();
    if (longest > 0 && keep + added > static_cast<size_t>(longest)) {
        keep = static_cast<size_t>(longest) > added ? static_cast<size_t>(longest) - added : 0;
        while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    }
    std::string pattern(1, '.');
    pattern.append(base, 0, keep);
    pattern.append(".XXXXXX");
    return pattern;
}

// Creates a new file from `pattern` (its last six letters replaced) in the
// folder `folder`, as mkostemp does in a path; the name made is left in
// `pattern`.  -1 with errno set.
int create_temporary(int folder, std::string& pattern)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t state = 0;
    if (state == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        state = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
                (static_cast<uint64_t>(::getpid()) << 40) ^ 0x9E3779B97F4A7C15u;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            pattern[i] = letters[state % (sizeof letters - 1)];
        }
        const int fd = ::openat(folder, pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The permissions a new file gets from the umask, as the shell's > gives.
mode_t new_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

bool same_output(const std::string& a, const std::string& b)
{
    if (a == "-" && b == "-") return true;
    const ResolvedOutput first = resolve_output(a);
    const ResolvedOutput second = resolve_output(b);
    if (first.error || second.error || first.exists != second.exists) return false;
    if (!first.exists) return first.file == second.file;
    // A character device (a terminal, /dev/null) takes each write as it
    // comes: two outputs on one lose nothing to each other.
    return first.info.st_dev == second.info.st_dev && first.info.st_ino == second.info.st_ino &&
           !S_ISCHR(first.info.st_mode);
}

Output::~Output()
{
    discard();
}

bool Output::open(const std::string& path)
{
    error_ = 0;
    problem_.clear();
    if (path == "-") {
        name_ = "standard output";
        fd_ = STDOUT_FILENO;
        owns_fd_ = false;
        return true;
    }
    name_ = path;
    const ResolvedOutput resolved = resolve_output(path);
    if (resolved.error) {
        fail(resolved.error);
        return false;
    }
    const bool exists = resolved.exists;
    const struct stat& existing = resolved.info;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device, a pipe or a terminal: there is nothing to replace.
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            fail(errno);
            return false;
        }
        owns_fd_ = true;
        return true;
    }
    // A link is followed, so that the file it names is replaced (or, when
    // it does not exist yet, created) and the link stays.
    target_ = resolved.file;
    if (append_only(folder_of(target_))) {
        fail(EPERM);
        problem_ += " (its folder is append-only: a finished file cannot be renamed into place there)";
        target_.clear();
        return false;
    }
#ifdef O_PATH
    folder_fd_ = ::open(folder_of(target_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    folder_fd_ = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    if (folder_fd_ < 0) {
        fail(errno);
        target_.clear();
        return false;
    }
    target_base_ = base_of(target_);
    std::string name = temporary_pattern(target_base_, ::fpathconf(folder_fd_, _PC_NAME_MAX));
    // No signal between the temporary's creation and its listing, or it
    // could be left behind.
    sigset_t all, before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    fd_ = create_temporary(folder_fd_, name);
    const int error = errno;
    if (fd_ >= 0) {
        temporary_ = name;
        listed_ = list_temporary(folder_fd_, temporary_);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd_ < 0) {
        fail(error);
        discard();
        target_.clear();
        return false;
    }
    owns_fd_ = true;
    // mkstemp makes the file private; give it what the file it replaces
    // had, or what a new file would get.
    const mode_t mode = exists ? static_cast<mode_t>(existing.st_mode & 07777) : new_file_mode();
    if (::fchmod(fd_, mode) != 0) {
        fail(errno);
        discard();
        return false;
    }
    return true;
}

void Output::write(const void* data, size_t size)
{
    if (error_ || fd_ < 0) return;
    buffer_.append(static_cast<const char*>(data), size);
    if (buffer_.size() >= buffer_limit) flush();
}

void Output::print(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof text) {
        write(text, static_cast<size_t>(n));
        return;
    }
    std::vector<char> long_text(static_cast<size_t>(n) + 1);
    va_start(arguments, format);
    std::vsnprintf(long_text.data(), long_text.size(), format, arguments);
    va_end(arguments);
    write(long_text.data(), static_cast<size_t>(n));
}

void Output::flush()
{
    size_t done = 0;
    while (done < buffer_.size() && !error_) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        } else {
            done += static_cast<size_t>(n);
        }
    }
    buffer_.clear();
}

void Output::fail(int error)
{
    if (error_) return;
    error_ = error;
    problem_ = "cannot write " + name_ + ": " + std::strerror(error);
}

bool Output::commit()
{
    if (fd_ < 0) return ok();
    flush();
    if (!owns_fd_) return ok();
    if (ok() && !temporary_.empty() && ::fsync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0 && ok()) fail(errno);
    fd_ = -1;
    if (ok() && !temporary_.empty()) {
        if (::renameat(folder_fd_, temporary_.c_str(), folder_fd_, target_base_.c_str()) == 0) {
            forget_temporary();
        } else {
            fail(errno);
        }
    }
    discard();
    return ok();
}

void Output::discard()
{
    // A temporary that cannot be removed (the folder's attributes changed
    // under the run) at least does not keep a copy of the output.
    if (!temporary_.empty() && ::unlinkat(folder_fd_, temporary_.c_str(), 0) != 0) {
        const int fd = fd_ >= 0 ? fd_ : ::openat(folder_fd_, temporary_.c_str(), O_WRONLY | O_CLOEXEC);
        // Best effort: a folder that refused the unlink may refuse this too,
        // and there is nothing further to try (a (void) cast does not quiet
        // glibc's warn_unused_result under _FORTIFY_SOURCE).
        if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
        }
        if (fd >= 0 && fd != fd_) ::close(fd);
    }
    if (fd_ >= 0 && owns_fd_) ::close(fd_);
    fd_ = -1;
    forget_temporary();
    if (folder_fd_ >= 0) ::close(folder_fd_);
    folder_fd_ = -1;
}

void Output::forget_temporary()
{
    if (listed_) listed_->in_use = 0;
    listed_ = nullptr;
    temporary_.clear();
}
