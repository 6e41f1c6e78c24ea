/*
 * Runs the report program as a child process under the conditions a test sets, and gives back its
 * two output streams and its exit status, with helpers for scratch folders and small files.
 * run_report makes the pipes, builds the arguments and environment, and forks; the child redirects
 * its descriptors and sets its limits before execve. The parent may first wait for the output pipe
 * to fill, then empties both pipes and only then reaps the child. If a pipe or the fork fails, the
 * result comes back with its status still -1.
 */
#include "tests/report_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Reads both pipes to their ends at once, so that neither fills and stalls
// the program.
void drain(int out_fd, int err_fd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* texts[2] = {&out, &err};
    int open_count = (out_fd >= 0) + (err_fd >= 0);
    // poll skips a negative descriptor, so -1 marks a stream that was never there as well as one
    // read to its end.
    if (out_fd < 0) fds[0].fd = -1;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writer has gone may report POLLHUP without POLLIN; the read that
            // follows then returns 0 and closes it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

// Waits until the program has filled the pipe of its standard output (or has
// ended), reading its standard error meanwhile; a generous deadline.
bool wait_blocked_writing(pid_t pid, int out_fd, int err_fd, std::string& err)
{
    const int capacity = fcntl(out_fd, F_GETPIPE_SZ);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        int queued = 0;
        // Standard output is only measured here, never read, so the program stays blocked once the
        // pipe is full.
        if (ioctl(out_fd, FIONREAD, &queued) == 0 && queued >= capacity) return true;
        siginfo_t ended{};
        // With WNOHANG, waitid also returns 0 when the child is still running, so the zeroed
        // si_pid tells the two apart. WNOWAIT leaves the child to be reaped by run_report.
        if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid)
            return false;  // it ended without blocking
        pollfd fd{err_fd, POLLIN, 0};
        if (poll(&fd, 1, 10) > 0) {
            const ssize_t n = read(err_fd, buffer, sizeof buffer);
            if (n > 0) err.append(buffer, static_cast<size_t>(n));
        }
    }
    return false;
}

// The test's own environment with `extra` added, each replacing an entry of
// the same name.
std::vector<std::string> environment_with(const std::vector<std::string>& extra)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
            // The names are compared with their '=': "PATH=/a" is replaced by "PATH=/b", but
            // "PATHS=/a" is kept.
            return text.compare(0, text.find('=') + 1, e, 0, e.find('=') + 1) == 0;
        });
        if (!replaced) result.push_back(text);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

}  // namespace

ProgramRun run_report(const std::vector<std::string>& arguments, const RunSetup& setup)
{
    ProgramRun run;
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    // O_CLOEXEC keeps the program from inheriting spare pipe ends; the copies dup2 makes on
    // descriptors 0 to 2 stay open.
    if (pipe2(err_pipe, O_CLOEXEC) != 0) return run;
    const bool capture = setup.stdout_path.empty();
    if ((capture || setup.reader_gone) && pipe2(out_pipe, O_CLOEXEC) != 0) {
        close(err_pipe[0]);
        close(err_pipe[1]);
        return run;
    }
    if (setup.reader_gone) {
        close(out_pipe[0]);  // nobody will ever read: every write fails with EPIPE
        out_pipe[0] = -1;
    }
    std::vector<std::string> argv_text = {CORDIC_REPORT_PATH};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into argv_text, which must not change before execve; the same goes for
    // env_text below.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = environment_with(setup.environment);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(setup.stdin_path.empty() ? "/dev/null" : setup.stdin_path.c_str(), O_RDONLY);
        // Opened without O_CREAT, so the file must already exist; reader_gone takes precedence
        // over stdout_path.
        const int out = capture || setup.reader_gone ? out_pipe[1] : open(setup.stdout_path.c_str(), O_WRONLY);
        // _exit skips the exit handlers and the buffered output copied from the test process. The
        // test sees status 127, as it does when execve fails.
        if (in < 0 || out < 0) _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        if (!setup.stderr_path.empty()) {
            const int err = open(setup.stderr_path.c_str(), O_WRONLY | O_APPEND);
            if (err < 0) _exit(127);
            dup2(err, STDERR_FILENO);
        }
        // An ignored signal stays ignored across execve, so the default is set explicitly in case
        // the test process ignores SIGPIPE.
        signal(SIGPIPE, setup.reader_gone && setup.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        if (setup.address_space_limit != RLIM_INFINITY) {
            const rlimit limit{setup.address_space_limit, setup.address_space_limit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (setup.file_size_limit != RLIM_INFINITY) {
            // Otherwise the signal would end the program at the limit; ignored, it lets the write
            // fail with EFBIG.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{setup.file_size_limit, setup.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Closed after the redirections, since dup2 would open the descriptor again.
        if (setup.close_stdout) close(STDOUT_FILENO);
        if (setup.close_stderr) close(STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, its reads would never reach end of file and drain would
    // not return.
    if (out_pipe[1] >= 0) close(out_pipe[1]);
    close(err_pipe[1]);
    if (pid < 0) {
        if (out_pipe[0] >= 0) close(out_pipe[0]);
        close(err_pipe[0]);
        return run;
    }
    // If the program ends early or the deadline passes, neither the callback nor the signal
    // happens.
    if ((setup.signal_when_blocked || setup.when_blocked) && capture &&
        wait_blocked_writing(pid, out_pipe[0], err_pipe[0], run.err)) {
        if (setup.when_blocked) setup.when_blocked();
        if (setup.signal_when_blocked) kill(pid, setup.signal_when_blocked);
    }
    // Comes before waitpid: a program blocked on a full pipe could not exit.
    drain(capture ? out_pipe[0] : -1, err_pipe[0], run.out, run.err);
    if (!capture && out_pipe[0] >= 0) close(out_pipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 1 gives 1; an end by SIGKILL, signal 9, gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return run;
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = ::testing::TempDir() + "cordic-report-test-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder in " + ::testing::TempDir());
    folder_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> ScratchFolder::names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    // With ',' as separator, "a,,b," gives "a", "" and "b"; an empty text gives no parts.
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

std::string read_file(const std::string& path)
{
    // Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty
    // string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text)
{
    // Replaces what the file held; the stream is flushed and closed on return.
    std::ofstream file(path, std::ios::binary);
    file << text;
}
