// Running cordic-report from the tests: its standard output and standard
// error apart, its exit status, and the faults a test sets up round it (a
// full device, a pipe nobody reads, a file-size limit, a closed descriptor,
// a signal while it writes); and a scratch folder
// of its own for each test, so tests running side by side share no file.
#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // the exit status; 128 + the signal if a signal ended it
    std::string out;  // standard output (empty when it went elsewhere)
    std::string err;  // standard error
};

struct RunSetup {
    std::string stdin_path;                      // standard input from this file (else /dev/null)
    std::string stdout_path;                     // standard output to this file, /dev/full say (else captured)
    std::string stderr_path;                     // standard error appended to this file (else captured)
    bool reader_gone = false;                    // standard output a pipe whose reader has closed
    bool ignore_sigpipe = true;                  // with reader_gone: SIGPIPE ignored, so writes fail with EPIPE
    rlim_t file_size_limit = RLIM_INFINITY;      // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
    rlim_t address_space_limit = RLIM_INFINITY;  // RLIMIT_AS in bytes (not under the sanitizers' shadow memory)
    bool close_stdout = false;                   // started with standard output closed (>&-)
    bool close_stderr = false;                   // started with standard error closed (2>&-)
    // Sent once the program is blocked writing standard output (a pipe left
    // unread until it is full), which holds it in the middle of its writing;
    // then standard output is read to its end.  0: none.
    int signal_when_blocked = 0;
    // Done once the program is blocked writing standard output, before the
    // signal, if any.
    std::function<void()> when_blocked;
    std::vector<std::string> environment;  // "NAME=value" added to (or replacing in) the program's environment
};

ProgramRun run_report(const std::vector<std::string>& arguments, const RunSetup& setup = {});

// A fresh folder under the test temporary folder, removed with everything in
// it when the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    const std::string& folder() const { return folder_; }
    // The names of the files in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::string folder_;
};

std::string read_file(const std::string& path);
// `text` cut at each `separator` (a separator at the end gives no empty part).
std::vector<std::string> split(const std::string& text, char separator);
void write_file(const std::string& path, const std::string& text);
