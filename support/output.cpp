// The checked output writer: buffering, the temporary beside the file and
// its rename into place, and the list of temporaries that a fatal signal
// removes.  See output.h.
#include "support/output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The temporaries that exist, so that a signal that ends the program (Ctrl-C,
// a reader of standard output that has gone, a file-size limit, a crash)
// removes them on its way out instead of leaving them behind.  The clean-up
// runs in the signal handler and uses unlink only, which is
// async-signal-safe.
constexpr int temporary_slots = 8;
constexpr size_t temporary_name_limit = 4096;
char temporary_names[temporary_slots][temporary_name_limit];
volatile sig_atomic_t temporary_in_use[temporary_slots];

void remove_temporaries()
{
    for (int i = 0; i < temporary_slots; ++i)
        if (temporary_in_use[i]) ::unlink(temporary_names[i]);
}

int register_temporary(const std::string& name)
{
    if (name.size() >= temporary_name_limit) return -1;
    for (int i = 0; i < temporary_slots; ++i) {
        if (temporary_in_use[i]) continue;
        std::memcpy(temporary_names[i], name.c_str(), name.size() + 1);
        std::atomic_signal_fence(std::memory_order_release);  // the name is in place before the handler can see it
        temporary_in_use[i] = 1;
        add_fatal_cleanup(remove_temporaries);
        return i;
    }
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
    struct stat existing;
    const bool exists = ::stat(path.c_str(), &existing) == 0;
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
    // A link to a file is followed, so that the file it names is replaced
    // and the link stays.
    target_ = path;
    if (exists) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
    }
    std::string pattern = folder_of(target_) + "/." + base_of(target_) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        fail(errno);
        target_.clear();
        return false;
    }
    owns_fd_ = true;
    temporary_ = name.data();
    slot_ = register_temporary(temporary_);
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
        if (::rename(temporary_.c_str(), target_.c_str()) == 0) {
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
    if (fd_ >= 0 && owns_fd_) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    forget_temporary();
}

void Output::forget_temporary()
{
    if (slot_ >= 0) temporary_in_use[slot_] = 0;
    slot_ = -1;
    temporary_.clear();
}
