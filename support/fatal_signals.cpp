// The fatal signals' handler and its list of clean-ups: the clean-ups run,
// then death by the same signal.  See fatal_signals.h.
#include "support/fatal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iterator>

namespace {

constexpr int cleanup_slots = 8;
static_assert(std::atomic<FatalCleanup>::is_always_lock_free, "a handler must read the clean-ups without a lock");
std::atomic<FatalCleanup> cleanups[cleanup_slots];

// The signals caught, with what was installed for them before.
int caught_signals[NSIG];
struct sigaction previous_actions[NSIG];
int caught_count = 0;
bool installed = false;

// Room for the handler to run on when the fault was the stack running out.
alignas(16) char handler_stack[64 * 1024];

}  // namespace

void raise_with_default_action(int sig)
{
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(sig, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

namespace {

// Runs the clean-ups and ends the process by `sig`.  Only async-signal-safe
// calls; every other signal is blocked meanwhile (the action's mask), so
// the clean-ups run once.
extern "C" void end_by_fatal_signal(int sig)
{
    for (int i = cleanup_slots; i-- > 0;) {
        if (const FatalCleanup cleanup = cleanups[i].load(std::memory_order_acquire)) cleanup();
    }
    raise_with_default_action(sig);
    _exit(128 + sig);  // not reached: the default action of each signal caught ends the process
}

// Every signal whose default action ends the process, but the real-time
// ones (SIGRTMIN..SIGRTMAX, known only at run time).
constexpr int fixed_fatal_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void catch_signal(int sig, const struct sigaction& action)
{
    struct sigaction before {};
    if (sigaction(sig, nullptr, &before) != 0) return;
    // Ignored when the program started, or handled already by something
    // else: left as it is.
    if ((before.sa_flags & SA_SIGINFO) || before.sa_handler != SIG_DFL) return;
    if (sigaction(sig, &action, nullptr) != 0) return;
    caught_signals[caught_count] = sig;
    previous_actions[caught_count] = before;
    ++caught_count;
}

void install_handlers()
{
    installed = true;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own{};
        own.ss_sp = handler_stack;
        own.ss_size = sizeof handler_stack;
        sigaltstack(&own, nullptr);
    }
    struct sigaction action {};
    action.sa_handler = end_by_fatal_signal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (const int sig : fixed_fatal_signals) catch_signal(sig, action);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) catch_signal(sig, action);
}

void restore_handlers()
{
    for (int i = caught_count; i-- > 0;) sigaction(caught_signals[i], &previous_actions[i], nullptr);
    caught_count = 0;
    installed = false;
}

bool any_cleanup()
{
    for (const auto& slot : cleanups)
        if (slot.load(std::memory_order_relaxed)) return true;
    return false;
}

}  // namespace

bool add_fatal_cleanup(FatalCleanup cleanup)
{
    if (!cleanup) return false;
    auto* free_slot = std::end(cleanups);
    for (auto* slot = std::begin(cleanups); slot != std::end(cleanups); ++slot) {
        const FatalCleanup held = slot->load(std::memory_order_relaxed);
        if (held == cleanup) return true;
        if (!held && free_slot == std::end(cleanups)) free_slot = slot;
    }
    if (free_slot == std::end(cleanups)) return false;
    // Release: whatever the clean-up reads was prepared before it is seen.
    free_slot->store(cleanup, std::memory_order_release);
    if (!installed) install_handlers();
    return true;
}

void remove_fatal_cleanup(FatalCleanup cleanup)
{
    for (auto& slot : cleanups)
        if (slot.load(std::memory_order_relaxed) == cleanup) slot.store(nullptr, std::memory_order_release);
    if (installed && !any_cleanup()) restore_handlers();
}
