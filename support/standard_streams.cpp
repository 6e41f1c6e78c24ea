// Descriptors 0, 1 and 2 kept open, and standard output's flush checked.
// See standard_streams.h.
#include "support/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool open_standard_descriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is taken, which is this one: those below
        // it are open by now.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened != fd) {
            if (opened >= 0) close(opened);
            return false;
        }
    }
    return true;
}

bool flush_standard_output(const char* program)
{
    // An earlier write that failed left the flag set, its data dropped and,
    // most likely, its error in errno.
    const int earlier_error = std::ferror(stdout) ? errno : 0;
    const bool failed_before = std::ferror(stdout) != 0;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !failed_before && !std::ferror(stdout)) return true;
    const int error = !flushed && errno ? errno : earlier_error;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                 error ? std::strerror(error) : "a write failed");
    return false;
}
