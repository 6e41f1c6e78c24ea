// Terminals of any size: smaller than 80x25 the bench runs every choice and
// shows the part of its screen that holds the cursor; however large the
// terminal says it is, the bench's memory stays that of 80x25.
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/bench_screen.h"

namespace {

// The screen after one of the checks: the menu, the prompt with its entry,
// the result row and the key prompt.
FullScreen check_screen(int prompt_column, const std::string& prompt, const std::string& result)
{
    FullScreen screen = menu_screen();
    screen.put(prompt_column, 20, prompt);
    screen.put(18, 22, result);
    screen.put(24, 25, key_prompt);
    screen.cursor_column = 54;
    screen.cursor_row = 25;
    return screen;
}

// At 80x24, the default size of most terminal emulators, and at 60x20:
// every choice runs, and what is shown follows the cursor (at 80x24 rows 1
// to 24 while the cursor is above row 25, rows 2 to 25 once it is there).
TEST(Sizes, SmallTerminalsRunEveryChoice)
{
    for (const auto& [rows, columns] : {std::pair{24, 80}, {20, 60}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        PtyTerminal::Options options;
        options.rows = rows;
        options.columns = columns;
        PtyTerminal term(options);
        term.start();
        auto shows = [&](const FullScreen& screen) { return wait_for_shown(term, screen, rows, columns); };
        ASSERT_TRUE(shows(menu_screen())) << term.dump() << term.output();

        // 1: the prompt on row 20 with the menu above it, then the result
        // and the key prompt on row 25.
        term.type("1");
        FullScreen entry = menu_screen();
        entry.put(25, 20, degree_prompt);
        entry.cursor_column = 51;
        entry.cursor_row = 20;
        ASSERT_TRUE(shows(entry)) << term.dump();
        term.type("45\r");
        ASSERT_TRUE(
            shows(check_screen(25, std::string(degree_prompt) + "45", "45 deg : dSin = -0.00005   dCos =  0.00001")))
            << term.dump();
        term.type("x");
        ASSERT_TRUE(shows(menu_screen())) << term.dump();

        // 2.
        term.type("2");
        term.type("16384\r");
        ASSERT_TRUE(shows(
            check_screen(22, std::string(cordic_prompt) + "16384", "16384 CORDIC : dSin =  0.00006   dCos =  0.00024")))
            << term.dump();
        term.type("x");
        ASSERT_TRUE(shows(menu_screen())) << term.dump();

        // 3: the first line under the banner; then the listing scrolls and
        // the line for 20 degrees stands above the cursor on the last row.
        term.type("3");
        FullScreen listing;
        listing.put(14, 1, series_banner[0]);
        listing.put(14, 2, series_banner[1]);
        listing.put(14, 3, series_banner[2]);
        listing.put(1, 5, "  0 deg : dSin =  0.00006   dCos = -0.00024");
        listing.cursor_row = 6;
        ASSERT_TRUE(shows(listing)) << term.dump();
        term.type(std::string(20, ' '));
        ASSERT_TRUE(term.wait_until([&] {
            return is_series_line(term.row(rows - 1), 20) && term.row(rows).empty() &&
                   term.cursor() == std::pair{1, rows};
        })) << term.dump();
        EXPECT_TRUE(is_series_line(term.row(rows - 2), 19)) << term.dump();
        term.type("\x1b");
        ASSERT_TRUE(shows(menu_screen())) << term.dump();

        // 4: the dots, the report and the key prompt.
        term.type("4");
        FullScreen statistics = menu_screen();
        statistics.put(25, 18, statistics_banner[0]);
        statistics.put(25, 19, statistics_banner[1]);
        statistics.put(25, 20, statistics_banner[2]);
        statistics.put(1, 21, std::string(64, '.'));
        statistics.put(15, 23, "Worst error =  0.00064  Average error =  0.00011");
        statistics.put(24, 25, key_prompt);
        statistics.cursor_column = 54;
        statistics.cursor_row = 25;
        ASSERT_TRUE(shows(statistics)) << term.dump();
        term.type("x");
        ASSERT_TRUE(shows(menu_screen())) << term.dump();

        // 5: the banner, the three rows of figures and the key prompt.
        term.type("5");
        const int first_row = 25 - (rows < 25 ? rows : 25) + 1;  // shown with the cursor on row 25
        ASSERT_TRUE(term.wait_for_text(24, 25 - first_row + 1, key_prompt)) << term.dump();
        FullScreen timing = menu_screen();
        timing.put(25, 18, timing_banner[0]);
        timing.put(25, 19, timing_banner[1]);
        timing.put(25, 20, timing_banner[2]);
        const std::regex figures[3] = {std::regex(R"(1000 iterations, CORDIC sin/cos = -?\d{1,5} hundSecs)"),
                                       std::regex(R"(1000 iterations, C's sin/cos = -?\d{1,5} hundSecs)"),
                                       std::regex(R"(per call: CORDIC \d+\.\d ns, C's \d+\.\d ns)")};
        for (int row = 22; row <= 24; ++row) {
            const std::string shown = term.row(row - first_row + 1);
            EXPECT_TRUE(std::regex_match(shown, figures[row - 22])) << "row " << row << ": " << shown;
            timing.put(1, row, shown);
        }
        timing.put(24, 25, key_prompt);
        timing.cursor_column = 54;
        timing.cursor_row = 25;
        ASSERT_TRUE(shows(timing)) << term.dump();
        term.type("x");
        ASSERT_TRUE(shows(menu_screen())) << term.dump();

        term.type("q");
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status)) << term.dump();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 0);
        expect_modes_restored(term);
    }
}

// However large the terminal says it is, the terminal library's screens
// are no larger than the 80x25 the bench shows: the peak memory is the same
// at 80x25, 2000x2000 and 65535x65535, at the start and after resizes, and
// (outside the sanitizer build, which reserves far more address space) a
// 1 GiB address space is plenty.  A terminal of one cell works too.  The
// emulated terminal stays 80x25 (or smaller); only the size the bench is
// told changes.
TEST(Sizes, AnySizeAtStartOrByResizeKeepsTheMemoryOf80x25)
{
    struct Size {
        int rows, columns;
    };
    const Size told[] = {{25, 80}, {2000, 2000}, {65535, 65535}, {1, 1}};
    long peaks[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        const Size size = told[i];
        SCOPED_TRACE("told " + std::to_string(size.columns) + "x" + std::to_string(size.rows));
        PtyTerminal::Options options;
        options.rows = size.rows < 25 ? size.rows : 25;
        options.columns = size.columns < 80 ? size.columns : 80;
        options.window_rows = size.rows;
        options.window_columns = size.columns;
#ifndef CORDIC_SANITIZED
        options.address_space_limit = 1L << 30;
#endif
        PtyTerminal term(options);
        term.start();
        ASSERT_TRUE(wait_for_shown(term, menu_screen(), options.rows, options.columns)) << term.dump() << term.output();
        ASSERT_TRUE(term.wait_idle());
        peaks[i] = term.peak_resident_kib();
        // Resizes to the other sizes, and back.
        for (const Size other : told) {
            term.report_size(other.rows, other.columns);
            term.type("x");  // a redraw after each, at the size of that moment
            ASSERT_TRUE(term.wait_idle()) << term.dump();
        }
        term.report_size(size.rows, size.columns);
        term.type("1");
        FullScreen entry = menu_screen();
        entry.put(25, 20, degree_prompt);
        entry.cursor_column = 51;
        entry.cursor_row = 20;
        ASSERT_TRUE(wait_for_shown(term, entry, options.rows, options.columns)) << term.dump();
        ASSERT_TRUE(term.wait_idle());
        const long after_resizes = term.peak_resident_kib();
        EXPECT_LE(after_resizes - peaks[i], 1024) << "the peak grew with the resizes";
        term.type("0\rxq");
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status)) << term.dump();
        EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
        EXPECT_EQ(status.code, 0);
    }
    std::printf("peak memory: %ld KiB at 80x25, %ld KiB at 2000x2000, %ld KiB at 65535x65535, %ld KiB at 1x1\n",
                peaks[0], peaks[1], peaks[2], peaks[3]);
    for (size_t i = 1; i < 4; ++i) EXPECT_LE(std::labs(peaks[i] - peaks[0]), 1024) << "size " << i;
}

// Stopped (Ctrl-Z), the terminal made smaller meanwhile, then continued
// ("fg"): the bench takes the size again and shows the part of its screen
// that holds the cursor, every row as at that size from the start.  At
// 80x24 after a check the key prompt's row 25 is in view; at 60x20 in the
// listing the rows are those of a 60-column terminal, nothing left of the
// 80-column painting.
TEST(Sizes, StoppedShrunkAndContinued)
{
    FullScreen listing;
    listing.put(14, 1, series_banner[0]);
    listing.put(14, 2, series_banner[1]);
    listing.put(14, 3, series_banner[2]);
    listing.put(1, 5, "  0 deg : dSin =  0.00006   dCos = -0.00024");
    listing.put(1, 6, "  1 deg : dSin = -0.00025   dCos =  0.00021");
    listing.put(1, 7, "  2 deg : dSin = -0.00026   dCos =  0.00012");
    listing.cursor_row = 8;
    struct Case {
        const char* why;
        const char* keys;
        FullScreen screen;  // before the stop, at 80x25
        int rows, columns;  // while stopped
    };
    const Case cases[] = {
        {"a check's key prompt, to 80x24", "145\r",
         check_screen(25, std::string(degree_prompt) + "45", "45 deg : dSin = -0.00005   dCos =  0.00001"), 24, 80},
        {"the listing, to 60x20", "3  ", listing, 20, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PtyTerminal::Options options;
        options.job_control = true;
        PtyTerminal term(options);
        term.start();
        ASSERT_TRUE(wait_for_shown(term, menu_screen(), 25, 80)) << term.dump() << term.output();
        term.type(c.keys);
        ASSERT_TRUE(wait_for_shown(term, c.screen, 25, 80)) << term.dump();
        ASSERT_TRUE(term.wait_idle());
        term.control('z');
        ASSERT_TRUE(term.wait_until([&] { return term.stopped(); })) << term.dump();
        term.resize(c.rows, c.columns);
        term.bring_to_foreground();
        ASSERT_TRUE(wait_for_shown(term, c.screen, c.rows, c.columns)) << term.dump();
        ASSERT_TRUE(term.wait_idle());
        expect_shown(term, c.screen, c.rows, c.columns);
        term.type("\x1b");
        ASSERT_TRUE(wait_for_shown(term, menu_screen(), c.rows, c.columns)) << term.dump();
        term.type("q");
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status)) << term.dump();
        EXPECT_EQ(status.code, 0);
    }
}

}  // namespace
