// The fatal-signal clean-up registry (support/fatal_signals.h): each way a
// process can die by a catchable signal (sent, raised, abort, a crash, a
// stack overflow) runs the clean-ups and then dies of that same signal; a
// signal that something else handles or ignores is left to it; and the last
// clean-up removed puts every handler back.  And the checked output's
// temporaries (support/output.h), however many are open, are what that
// clean-up removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fatal_signals.h"
#include "support/output.h"
#include "support/parallel.h"

namespace {

int cleanup_fd = -1;

void note_cleanup()
{
    const char mark = 'x';
    (void)!write(cleanup_fd, &mark, 1);
}

// Under AddressSanitizer the sanitizer handles SIGSEGV, and the registry
// leaves it alone: the crashes are tried without it.
#ifndef __SANITIZE_ADDRESS__
volatile bool deeper = true;

// Recursion that the compiler can neither drop nor turn into a loop, until
// the stack runs out.
[[gnu::noinline]] int use_up_stack(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return deeper ? use_up_stack(depth + 1) + frame[0] : 0;
}

[[maybe_unused]] void null_store()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
#endif

TEST(FatalSignals, CleanUpsRunThenTheProcessDiesOfTheSignal)
{
    struct Case {
        const char* what;
        int signal;
        void (*end)();
    };
    const Case cases[] = {
        {"SIGTERM sent", SIGTERM, [] { kill(getpid(), SIGTERM); }},
        {"SIGXCPU sent", SIGXCPU, [] { kill(getpid(), SIGXCPU); }},
        {"the last real-time signal raised", SIGRTMAX, [] { raise(SIGRTMAX); }},
        {"abort", SIGABRT, [] { std::abort(); }},
#ifndef __SANITIZE_ADDRESS__
        {"a store through a null pointer", SIGSEGV, null_store},
        {"a stack overflow", SIGSEGV, [] { use_up_stack(0); }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int marks[2];
        ASSERT_EQ(pipe(marks), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(marks[0]);
            cleanup_fd = marks[1];
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (!add_fatal_cleanup(note_cleanup)) _exit(100);
            c.end();
            _exit(101);
        }
        close(marks[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        char mark = 0;
        const ssize_t n = read(marks[0], &mark, 1);
        close(marks[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(n, 1) << "the clean-up did not run";
    }
}

extern "C" void someone_elses_handler(int) {}

sighandler_t handler_of(int sig)
{
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    return current.sa_handler;
}

TEST(FatalSignals, OthersHandlersAreLeftAloneAndTheLastRemovalPutsBackAll)
{
    struct sigaction own {
    }, ignore{}, usr1_before{}, usr2_before{};
    own.sa_handler = someone_elses_handler;
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGUSR1, &own, &usr1_before), 0);
    ASSERT_EQ(sigaction(SIGUSR2, &ignore, &usr2_before), 0);
    ASSERT_EQ(handler_of(SIGTERM), SIG_DFL);

    ASSERT_TRUE(add_fatal_cleanup(note_cleanup));
    ASSERT_TRUE(add_fatal_cleanup(note_cleanup));  // twice: one entry
    EXPECT_EQ(handler_of(SIGUSR1), someone_elses_handler);
    EXPECT_EQ(handler_of(SIGUSR2), SIG_IGN);
    for (const int sig : {SIGTERM, SIGHUP, SIGVTALRM, SIGRTMIN, SIGRTMAX}) EXPECT_NE(handler_of(sig), SIG_DFL) << sig;

    remove_fatal_cleanup(note_cleanup);
    for (const int sig : {SIGTERM, SIGHUP, SIGVTALRM, SIGRTMIN, SIGRTMAX}) EXPECT_EQ(handler_of(sig), SIG_DFL) << sig;
    EXPECT_EQ(handler_of(SIGUSR1), someone_elses_handler);
    EXPECT_EQ(handler_of(SIGUSR2), SIG_IGN);

    sigaction(SIGUSR1, &usr1_before, nullptr);
    sigaction(SIGUSR2, &usr2_before, nullptr);
}

// Far more temporaries open at once than any one program needs, some of
// them committed and their places taken by later ones: a fatal signal
// removes every temporary still open and leaves the committed files.
TEST(OutputTemporaries, ASignalRemovesEveryOneHoweverMany)
{
    char pattern[] = "/tmp/cordic-temporaries-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::unique_ptr<Output>> outputs;
        auto open = [&](const std::string& name) {
            outputs.push_back(std::make_unique<Output>());
            if (!outputs.back()->open(folder + "/" + name)) _exit(100);
            outputs.back()->put("partial");
        };
        for (int i = 0; i < 20; ++i) open("first" + std::to_string(i));
        for (int i = 0; i < 10; ++i)
            if (!outputs[static_cast<size_t>(i)]->commit()) _exit(101);
        // Longer and shorter names than the places they may reuse.
        for (int i = 0; i < 40; ++i) open(std::string(static_cast<size_t>(1 + i * 5), 'n') + std::to_string(i));
        kill(getpid(), SIGTERM);
        _exit(102);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    std::sort(names.begin(), names.end());
    std::vector<std::string> committed;
    for (int i = 0; i < 10; ++i) committed.push_back("first" + std::to_string(i));
    std::sort(committed.begin(), committed.end());
    EXPECT_EQ(names, committed) << "a temporary left behind, or a committed file lost";
}

// A new file gets the permissions the umask gives, as the shell's > does,
// not the private ones of its temporary.
TEST(OutputFiles, ANewFileFollowsTheUmask)
{
    char pattern[] = "/tmp/cordic-umask-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/angles.csv";
    const mode_t before = umask(0);
    for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {002, 0664}, {077, 0600}}) {
        umask(mask);
        Output out;
        ASSERT_TRUE(out.open(path)) << out.problem();
        out.put("0,0,16384\n");
        ASSERT_TRUE(out.commit()) << out.problem();
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode) << "umask " << std::oct << mask;
        std::remove(path.c_str());
    }
    umask(before);
    std::filesystem::remove_all(pattern);
}

}  // namespace

// A block that throws does not end the process from its thread: every block
// still runs, and the lowest-numbered block's exception comes out of the
// call, whatever the number of threads.
TEST(ForEachBlock, TheFirstBlocksFailureIsThrownOnceAllHaveRun)
{
    for (const unsigned workers : {1u, 4u}) {
        std::atomic<int> ran{0};
        try {
            for_each_block(
                64,
                [&](uint64_t b) {
                    ++ran;
                    if (b == 40 || b == 7) throw std::runtime_error("block " + std::to_string(b));
                },
                workers);
            ADD_FAILURE() << "nothing was thrown with " << workers << " threads";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "block 7") << workers << " threads";
        }
        EXPECT_EQ(ran.load(), 64) << workers << " threads";
    }
}
