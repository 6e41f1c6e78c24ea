// One key press is one key, at every place that reads keys: the key kinds
// that terminals send (keys without a character code, NUL, the keypad in
// application mode, sequences with modifiers, sequences nobody knows,
// characters outside code page 437 and code page 437's pictures of control
// codes, CR LF, Alt and a key, text pasted between bracketed paste markers,
// and under LANG=C the bytes 128 to 255 and the 8-bit controls), and what a
// terminal sends that is no key (mouse and focus reports, the strings it
// sends back), which is no key press at all,
// sent as a terminal sends them, against the menu, each "Press a key to
// continue", the listing, the statistics run and number entry.
#include <cctype>
#include <string>

#include "tests/e2e/bench_screen.h"

namespace {

// At the menu: a key matches a choice or only redraws the menu.
enum class AtMenu { redraws, opens_degree_entry };

// In number entry, typed between "1" and "5" (then Enter): ignored ("15"),
// typed ("1", the key, "5"), the end of the entry (the result for 1, the
// key prompt waiting) or a character that makes the line refused.
enum class InEntry { ignored, typed_one, ends_entry, refused };

// A key press; what a terminal reports, which is none; or Ctrl-L, which is
// none either but draws the whole screen again, here after another program
// has written over it.
enum class Kind { key, report, redraw };

// What another program writes over the bench's screen (a broadcast).
constexpr std::string_view broadcast = "\x1b[H\x1b[2J\x1b[12;5HBroadcast message from root";

struct KeyKind {
    const char* name;
    std::string bytes;
    AtMenu menu;
    InEntry entry;
    Kind kind = Kind::key;
};

// Everywhere else every key has the same effect, the point of the table:
// each "Press a key to continue" goes back to the menu (and only that: the
// menu then waits), the listing shows one more line, and the statistics run
// swallows the key and goes on to its report, whose prompt then waits.  A
// report does nothing anywhere.
const KeyKind key_kinds[] = {
    {"PgDn, ESC [6~ (scan code 81, Q)", "\x1b[6~", AtMenu::redraws, InEntry::ignored},
    {"Del, ESC [3~ (scan code 83, S)", "\x1b[3~", AtMenu::redraws, InEntry::ignored},
    {"F9, ESC [20~ (scan code 67, C)", "\x1b[20~", AtMenu::redraws, InEntry::ignored},
    {"F10, ESC [21~ (scan code 68, D)", "\x1b[21~", AtMenu::redraws, InEntry::ignored},
    {"Home in tmux, ESC [1~", "\x1b[1~", AtMenu::redraws, InEntry::ignored},
    {"End in tmux, ESC [4~", "\x1b[4~", AtMenu::redraws, InEntry::ignored},
    {"F10 in rxvt, ESC [21^ with Ctrl", "\x1b[21^", AtMenu::redraws, InEntry::ignored},
    {"a typed NUL (Ctrl-Space)", std::string(1, '\0'), AtMenu::redraws, InEntry::ignored},
    {"keypad Enter, ESC O M", "\x1bOM", AtMenu::redraws, InEntry::ends_entry},
    {"keypad 1, ESC O q", "\x1bOq", AtMenu::opens_degree_entry, InEntry::typed_one},
    {"Ctrl-Up, ESC [1;5A", "\x1b[1;5A", AtMenu::redraws, InEntry::ignored},
    {"Ctrl-PgDn, ESC [6;5~", "\x1b[6;5~", AtMenu::redraws, InEntry::ignored},
    {"Shift-F1, ESC O 2 P", "\x1bO2P", AtMenu::redraws, InEntry::ignored},
    {"an unknown CSI sequence, ESC [99;5q", "\x1b[99;5q", AtMenu::redraws, InEntry::ignored},
    {"an unknown SS3 sequence, ESC O z", "\x1bOz", AtMenu::redraws, InEntry::ignored},
    {"the euro sign (not in code page 437)", "€", AtMenu::redraws, InEntry::refused},
    {"an emoji (not in code page 437)", "😀", AtMenu::redraws, InEntry::refused},
    {"CR LF", "\r\n", AtMenu::redraws, InEntry::ends_entry},
    {"Alt-5, ESC 5",
     "\x1b"
     "5",
     AtMenu::redraws, InEntry::ignored},
    {"Alt-x, ESC x", "\x1bx", AtMenu::redraws, InEntry::ignored},
    {"a pasted 1, between bracketed paste markers", "\x1b[200~1\x1b[201~", AtMenu::opens_degree_entry,
     InEntry::typed_one},
    {"a pasted Enter, between bracketed paste markers", "\x1b[200~\r\x1b[201~", AtMenu::redraws, InEntry::ends_entry},
    {"←, code page 437's picture of Escape", "←", AtMenu::redraws, InEntry::ignored},
    {"♪, code page 437's picture of Enter", "♪", AtMenu::redraws, InEntry::ignored},
    {"an X10 mouse click at column 33, row 22, pressed and released", "\x1b[M A6\x1b[M#A6", AtMenu::redraws,
     InEntry::ignored, Kind::report},
    {"an SGR mouse click, pressed and released", "\x1b[<0;33;22M\x1b[<0;33;22m", AtMenu::redraws, InEntry::ignored,
     Kind::report},
    {"focus out and in", "\x1b[O\x1b[I", AtMenu::redraws, InEntry::ignored, Kind::report},
    {"an OSC 11 colour reply ended by ST", "\x1b]11;rgb:1111/2222/3333\x1b\\", AtMenu::redraws, InEntry::ignored,
     Kind::report},
    {"DCS and APC replies ended by BEL", "\x1bP1$r0m\x07\x1b_Gi=31;OK\x07", AtMenu::redraws, InEntry::ignored,
     Kind::report},
    {"Ctrl-L after a broadcast over the screen", "\x0c", AtMenu::redraws, InEntry::ignored, Kind::redraw},
};

// Sends the bytes of `kind`, a broadcast first for Ctrl-L.
void send(PtyTerminal& term, const KeyKind& kind)
{
    if (kind.kind == Kind::redraw) {
        ASSERT_TRUE(term.wait_idle());
        term.scribble(broadcast);
    }
    term.send_raw(kind.bytes);
}

using Place = BenchPlace;

class KeysEverywhere : public BenchTest, public ::testing::WithParamInterface<Place> {
protected:
    // The menu alone, and the bench waiting at it.
    void expect_menu_waiting()
    {
        ASSERT_TRUE(wait_for_menu()) << term.dump();
        ASSERT_TRUE(term.wait_idle()) << term.dump();
        ASSERT_TRUE(term.running());
        expect_menu_alone();
    }

    void at_menu(const KeyKind& kind)
    {
        send(term, kind);
        if (kind.menu == AtMenu::opens_degree_entry) {
            ASSERT_TRUE(term.wait_for_text(25, 20, degree_prompt)) << term.dump();
            ASSERT_TRUE(term.wait_idle());
            EXPECT_EQ(term.cursor(), (std::pair{51, 20})) << "the key was taken for more than one";
            term.type("0\rx");
        }
        expect_menu_waiting();
    }

    void at_prompt(Place place, const KeyKind& kind)
    {
        ASSERT_TRUE(go_to_place(term, place));
        send(term, kind);
        if (kind.kind != Kind::key) {
            ASSERT_TRUE(term.wait_idle());
            ASSERT_EQ(term.text_at(24, 25, 30), key_prompt) << "the prompt was answered or not redrawn\n"
                                                            << term.dump();
            for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1]));
            term.type("x");
        }
        expect_menu_waiting();
    }

    void in_listing(const KeyKind& kind)
    {
        ASSERT_TRUE(go_to_place(term, Place::listing));
        send(term, kind);
        if (kind.kind != Kind::key) {
            ASSERT_TRUE(term.wait_idle());
            ASSERT_EQ(term.row(6), "") << "the listing advanced\n" << term.dump();
            ASSERT_EQ(term.row(5), "  0 deg : dSin =  0.00006   dCos = -0.00024") << "not redrawn\n" << term.dump();
            EXPECT_EQ(term.text_at(14, 2, 49), series_banner[1]);
            term.type(" ");
        }
        ASSERT_TRUE(term.wait_for_row(6, "  1 deg : dSin = -0.00025   dCos =  0.00021")) << term.dump();
        ASSERT_TRUE(term.wait_idle());
        EXPECT_EQ(term.row(7), "") << "the key advanced more than one line\n" << term.dump();
        term.type("\x1b");
        expect_menu_waiting();
    }

    void in_statistics_run(const KeyKind& kind)
    {
        // Sent with the choice, the key is waiting at the first dot.
        term.send_raw("4" + kind.bytes);
        ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << "the run was abandoned\n" << term.dump();
        EXPECT_EQ(term.row(21), std::string(64, '.'));
        EXPECT_EQ(term.row(23), at_column(15, "Worst error =  0.00064  Average error =  0.00011"));
        ASSERT_TRUE(term.wait_idle());
        EXPECT_EQ(term.text_at(24, 25, 30), key_prompt) << "part of the key answered the prompt\n" << term.dump();
        term.type("x");
        expect_menu_waiting();
    }

    void in_entry(const KeyKind& kind)
    {
        ASSERT_TRUE(go_to_place(term, Place::entry));
        term.type("1");
        ASSERT_TRUE(term.wait_for_text(51, 20, "1")) << term.dump();
        send(term, kind);
        switch (kind.entry) {
            case InEntry::ends_entry:
                ASSERT_TRUE(term.wait_for_row(22, at_column(18, "1 deg : dSin = -0.00025   dCos =  0.00021")))
                    << term.dump();
                ASSERT_TRUE(term.wait_idle());
                EXPECT_EQ(term.text_at(24, 25, 30), key_prompt) << "part of the key answered the prompt";
                term.type("x");
                break;
            case InEntry::refused:
                term.type("5\r");
                ASSERT_TRUE(term.wait_for_row(21, at_column(22, refusal))) << term.dump();
                term.type("0\rx");
                break;
            case InEntry::ignored:
            case InEntry::typed_one: {
                const bool typed = kind.entry == InEntry::typed_one;
                term.type("5\r");
                // The degree check's result rows for 115 and 15 degrees: the
                // engine's sine and cosine less the math library's
                // (difference_from_library, measure/accuracy.h) in the
                // check's "%u deg : dSin = %8.5f   dCos = %8.5f"; the
                // listing prints the same figures for 15 degrees.
                const std::string result = typed ? "115 deg : dSin = -0.00013   dCos = -0.00013"
                                                 : "15 deg : dSin = -0.00009   dCos = -0.00002";
                ASSERT_TRUE(term.wait_for_row(22, at_column(18, result))) << term.dump();
                EXPECT_EQ(term.row(20), at_column(25, std::string(degree_prompt) + (typed ? "115" : "15")));
                term.type("x");
                break;
            }
        }
        expect_menu_waiting();
    }
};

TEST_P(KeysEverywhere, EachKindActsOnce)
{
    const Place place = GetParam();
    start_at_menu();
    for (const KeyKind& kind : key_kinds) {
        SCOPED_TRACE(std::string(kind.name) + " in the " + place_name(place));
        switch (place) {
            case Place::menu:
                ASSERT_NO_FATAL_FAILURE(at_menu(kind));
                break;
            case Place::degree_check_prompt:
            case Place::cordic_check_prompt:
            case Place::statistics_prompt:
            case Place::timing_prompt:
                ASSERT_NO_FATAL_FAILURE(at_prompt(place, kind));
                break;
            case Place::listing:
                ASSERT_NO_FATAL_FAILURE(in_listing(kind));
                break;
            case Place::statistics_run:
                ASSERT_NO_FATAL_FAILURE(in_statistics_run(kind));
                break;
            case Place::entry:
                ASSERT_NO_FATAL_FAILURE(in_entry(kind));
                break;
            case Place::timing_run:
                GTEST_FAIL() << "the timing run takes no keys to test";
        }
    }
    quit_and_expect_success();
}

INSTANTIATE_TEST_SUITE_P(Places, KeysEverywhere,
                         ::testing::Values(Place::menu, Place::degree_check_prompt, Place::cordic_check_prompt,
                                           Place::statistics_prompt, Place::timing_prompt, Place::listing,
                                           Place::statistics_run, Place::entry),
                         [](const ::testing::TestParamInfo<Place>& place) {
                             std::string text = place_name(place.param);
                             for (char& c : text)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return text;
                         });

// Flow control is off while the bench runs: Ctrl-S is a key like any other
// and output goes on after it; the terminal's modes come back on the way out.
TEST_F(BenchTest, CtrlSAndCtrlQAreKeys)
{
    start_at_menu();
    term.type("1");
    ASSERT_TRUE(term.wait_for_text(25, 20, degree_prompt)) << term.dump();
    term.control('s');
    term.type("45\r");
    ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << "output stopped after Ctrl-S\n" << term.dump();
    term.control('q');
    ASSERT_TRUE(wait_for_menu()) << "Ctrl-Q did not answer the prompt\n" << term.dump();
    EXPECT_FALSE(term.current_modes().c_iflag & IXON) << "flow control is on while the bench runs";
    quit_and_expect_success();
    expect_modes_restored(term);
}

// Under LANG=C, with no locale to decode them, each byte 128 to 255 is a
// key of its own (its code that byte): at "Press a key" it answers, and in
// the listing each one shows one more line.  The 8-bit controls that a
// VT220 in 8-bit mode sends (CSI as 0x9B, SS3 as 0x8F) begin a key's
// sequence, as their 7-bit forms do.
TEST(KeysInTheCLocale, EightBitBytesAreKeys)
{
    PtyTerminal::Options options;
    options.environment = {{"TERM", "vt220"}, {"LANG", "C"}, {"LC_ALL", "C"}};
    PtyTerminal term(options);
    term.start();
    auto menu_up = [&] {
        return term.row(16) == at_column(26, "└────────────────────────┘") && term.cursor() == std::pair{46, 15};
    };
    ASSERT_TRUE(term.wait_until(menu_up)) << term.dump() << term.output();
    term.send_raw(
        "\x9B"
        "C\x8F"
        "D\x9B"
        "6~");
    ASSERT_TRUE(term.wait_idle());
    EXPECT_TRUE(menu_up() && term.row(20).empty()) << "an 8-bit control's sequence acted as keys\n" << term.dump();
    term.type("2");
    ASSERT_TRUE(term.wait_for_text(22, 20, cordic_prompt)) << term.dump();
    term.type("16384\r");
    ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
    term.send_raw("\xE9");
    ASSERT_TRUE(term.wait_until([&] { return menu_up() && term.row(25).empty(); })) << term.dump();

    term.type("3");
    ASSERT_TRUE(term.wait_for_row(5, "  0 deg : dSin =  0.00006   dCos = -0.00024")) << term.dump();
    term.send_raw("\xE9");
    ASSERT_TRUE(term.wait_for_row(6, "  1 deg : dSin = -0.00025   dCos =  0.00021")) << term.dump();
    term.send_raw("\x80\xFF");
    ASSERT_TRUE(term.wait_until([&] { return is_series_line(term.row(8), 3); })) << term.dump();
    ASSERT_TRUE(term.wait_idle());
    EXPECT_EQ(term.row(9), "") << "a byte advanced more than one line\n" << term.dump();
    term.type("\x1b");
    ASSERT_TRUE(term.wait_until(menu_up)) << term.dump();
    term.type("q");
    ExitStatus status;
    ASSERT_TRUE(term.wait_exit(status)) << term.dump();
    EXPECT_EQ(status.code, 0);
}

}  // namespace
