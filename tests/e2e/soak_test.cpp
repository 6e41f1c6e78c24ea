// The soak: the real bench driven by tens of thousands of random key
// presses and terminal resizes.  It must stay alive, always come back to a
// clean menu, quit with status 0 at the end, and (in the sanitizer build)
// report nothing.  Seeded: CORDIC_SOAK_SEED and CORDIC_SOAK_KEYS override
// the seed and the number of keys; the seed is printed on failure.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/bench_screen.h"

namespace {

using namespace std::chrono_literals;

unsigned long setting(const char* name, unsigned long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

// What the program wrote to its standard error, which the soak sends to a
// file: a sanitizer report, had there been one.  The file is removed.
std::string take_errors(const std::string& path)
{
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return text;
}

// Every key a user or a terminal can send, except those that end the
// program on purpose: the quit keys "6", "Q" and "q", and the terminal's
// signal keys (Ctrl-C, Ctrl-\, Ctrl-Z), which are the terminal's to act on.
// Ctrl-S and Ctrl-Q are keys like any other.
bool allowed_byte(int b)
{
    return b != '6' && b != 'Q' && b != 'q' && b != 3 && b != 28 && b != 26;
}

// The random bytes make escape sequences too.  The keypad's 6 in
// application mode (ESC O v, or ESC O and parameters, then v) is a quit key
// as well: the bytes are followed so as never to end one that way.
class SequenceWatch {
public:
    bool allowed(int b) const { return allowed_byte(b) && !(stage_ == Stage::single_shift && b == 'v'); }
    void sent(int b)
    {
        if (b == 0x1B)
            stage_ = Stage::escape;
        else if (stage_ == Stage::escape && b == 'O')
            stage_ = Stage::single_shift;
        else if (!(stage_ == Stage::single_shift && b >= 0x20 && b <= 0x3F))
            stage_ = Stage::none;
    }
    // Keys sent through the terminal (named and function keys) end what
    // the bytes began.
    void reset() { stage_ = Stage::none; }

private:
    enum class Stage { none, escape, single_shift };
    Stage stage_ = Stage::none;
};

const VTermKey named_keys[] = {VTERM_KEY_ENTER, VTERM_KEY_TAB,  VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE,  VTERM_KEY_UP,
                               VTERM_KEY_DOWN,  VTERM_KEY_LEFT, VTERM_KEY_RIGHT,     VTERM_KEY_INS,     VTERM_KEY_DEL,
                               VTERM_KEY_HOME,  VTERM_KEY_END,  VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN};

constexpr int largest_rows = 50;
constexpr int largest_columns = 130;

// A fresh file for the program's standard error.
std::string make_error_file()
{
    char path[] = "/tmp/cordic-soak-stderr-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    return path;
}

PtyTerminal::Options soak_options(const std::string& errors)
{
    PtyTerminal::Options options;
    options.stderr_path = errors;
    return options;
}

class SoakTest : public BenchTest {
protected:
    SoakTest() : SoakTest(make_error_file()) {}
    explicit SoakTest(const std::string& error_path) : BenchTest(soak_options(error_path)), errors(error_path) {}

    const std::string errors;

    // Ends whatever test is on the screen and waits for the menu: Escape
    // leaves a listing, a key prompt or a statistics run and clears a number
    // field; "0" and Enter finish a number entry; a last Escape leaves the
    // prompt that follows it.  At the menu all three only redraw it.  The
    // bench has taken the last Escape on its own when this returns: a key
    // typed at once after an Escape would be Alt and that key.
    bool back_to_menu()
    {
        // Each once the bench has dealt with what came before (a sequence
        // half sent by the random bytes has timed out).
        if (!term.wait_idle()) return false;
        term.type("\x1b");
        if (!term.wait_idle()) return false;
        term.type("0\r");
        if (!term.wait_idle()) return false;
        term.type("\x1b");
        return wait_for_menu() && term.wait_until([&] {
            for (int row = 17; row <= 25; ++row)
                if (!term.row(row).empty()) return false;
            return true;
        }) && term.wait_idle();
    }
};

TEST_F(SoakTest, RandomKeysAndResizes)
{
    const unsigned long seed = setting("CORDIC_SOAK_SEED", 20261222);
    const unsigned long key_count = setting("CORDIC_SOAK_KEYS", 20000);
    SCOPED_TRACE("soak seed " + std::to_string(seed) + " (set CORDIC_SOAK_SEED to repeat)");

    start_at_menu();
    ASSERT_TRUE(term.wait_idle());
    const long memory_at_start = term.peak_resident_kib();
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + 600s;

    std::mt19937_64 random(seed);
    SequenceWatch sequences;
    unsigned long sent = 0, resizes = 0, recoveries = 0;
    bool resized = false;
    std::deque<std::string> recent;  // the last keys, for a failure message
    auto note = [&](const char* kind, int value) {
        char text[24];
        std::snprintf(text, sizeof text, "%s%d", kind, value);
        recent.emplace_back(text);
        if (recent.size() > 40) recent.pop_front();
    };
    auto recent_keys = [&] {
        std::string text;
        for (const std::string& k : recent) text += k + " ";
        return text;
    };
    while (sent < key_count) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "soak too slow: " << sent << " keys sent";
        const auto pick = static_cast<unsigned>(random() % 100);
        if (pick < 2) {
            // Smaller or larger than 80x25; the next resize puts it back.
            if (resized)
                term.resize(25, 80);
            else
                term.resize(10 + static_cast<int>(random() % (largest_rows - 9)),
                            30 + static_cast<int>(random() % (largest_columns - 29)));
            resized = !resized;
            ++resizes;
        } else if (pick < 70) {
            int b;
            do b = static_cast<int>(random() % 256);
            while (!sequences.allowed(b));
            term.send_raw(std::string(1, static_cast<char>(b)));
            sequences.sent(b);
            note("byte:", b);
            ++sent;
        } else if (pick < 80) {
            const int n = 1 + static_cast<int>(random() % 12);
            term.function_key(n);
            sequences.reset();
            note("F", n);
            ++sent;
        } else {
            const VTermKey k = named_keys[random() % (sizeof named_keys / sizeof named_keys[0])];
            term.key(k);
            sequences.reset();
            note("key:", static_cast<int>(k));
            ++sent;
        }
        term.settle(0ms);
        if (sent % 16 == 0) term.settle(1ms);
        if (!term.running()) {
            ExitStatus status;
            term.wait_exit(status, 1s);
            FAIL() << take_errors(errors) << "the bench ended after " << sent << " keys (exit code " << status.code
                   << ", signal " << status.signal << "); last keys: " << recent_keys() << "\n"
                   << term.dump()
                   << term.output().substr(term.output().size() > 2000 ? term.output().size() - 2000 : 0);
        }
        if (sent % 2000 == 0 && sent > 0) {
            if (resized) {
                term.resize(25, 80);
                resized = false;
            }
            ASSERT_TRUE(back_to_menu()) << "no way back to the menu after " << sent << " keys\n" << term.dump();
            expect_menu_alone();
            ++recoveries;
        }
    }
    if (resized) term.resize(25, 80);
    ASSERT_TRUE(back_to_menu()) << term.dump();
    expect_menu_alone();
    const long memory_at_end = term.peak_resident_kib();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    quit_and_expect_success();
    expect_modes_restored(term);

    const std::string error_text = take_errors(errors);
    EXPECT_EQ(error_text, "") << "the bench wrote to its standard error (a sanitizer report?)";

    std::printf(
        "soak: %lu keys, %lu resizes, %lu returns to the menu in %.1f s; peak memory %ld KiB at start, %ld KiB "
        "at end; %d sanitizer reports\n",
        sent, resizes, recoveries + 1, seconds, memory_at_start, memory_at_end, error_text.empty() ? 0 : 1);
    RecordProperty("keys", static_cast<int>(sent));
    RecordProperty("peak_kib_start", static_cast<int>(memory_at_start));
    RecordProperty("peak_kib_end", static_cast<int>(memory_at_end));
#ifndef CORDIC_SANITIZED
    // The program allocates nothing as it runs; a leak would grow with the
    // keys.  What does move is the terminal library's screens, which it
    // allocates anew at a resize (never larger than 80x25, whatever the
    // terminal's size): where the allocator puts them varies, so the peak
    // settles some hundreds of KiB higher (measured: 488 to 568 KiB over
    // 20,000 to 60,000 keys).  (Under
    // AddressSanitizer freed memory is held back to catch late uses, so the
    // figures are only reported there; its leak check runs at exit.)
    EXPECT_LE(memory_at_end - memory_at_start, 1536) << "peak memory grew over the soak";
#endif
}

}  // namespace
