// The terminal through ncursesw: the screen model painted cell by cell,
// keys decoded by ncurses and mapped to the console's keys, and the terminal
// restored on every way out.  This file owns the terminal (its modes, the
// curses screen); the signals that end the program are terminal_signals.cpp's,
// armed and disarmed from here.  It reads the screen model that the console
// (console.cpp) owns and hands it, and never writes it.
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

#include "console/cp437.h"
#include "console/terminal.h"
#include "console/terminal_signals.h"

namespace {

SCREEN* curses_screen = nullptr;
bool utf8 = false;

enum class Colours { none, eight, sixteen };
Colours colours = Colours::none;

// PC colour number (0 to 7) -> curses colour.  PC red (4) is ANSI red (1).
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// ---------------------------------------------------------------- ways out

// The terminal is gone (hang-up, end of input): nothing more can be shown
// or read, so the program ends at once instead of spinning on errors.
[[noreturn]] void end_terminal_lost()
{
    terminal_close();
    std::exit(1);
}

// ---------------------------------------------------------------- painting

// Curses colour pair and attributes for a PC attribute.  Pair 0 is light
// grey on black (the terminal's default colours), so the numbering maps
// foreground 7 on background 0 to 0.  With eight colours, or none, a bright
// foreground is shown bold.
void curses_attributes(uint8_t pc, attr_t& attributes, short& pair)
{
    const int foreground = pc & 0x0F;
    const int background = (pc >> 4) & 0x07;
    attributes = (pc & 0x80) ? A_BLINK : A_NORMAL;
    switch (colours) {
        case Colours::sixteen:
            pair = static_cast<short>(background * 16 + (foreground ^ 7));
            break;
        case Colours::eight:
            pair = static_cast<short>(background * 8 + (7 - (foreground & 7)));
            if (foreground & 8) attributes |= A_BOLD;
            break;
        case Colours::none:
            pair = 0;
            if (foreground != 7) attributes |= A_BOLD;
            if (background != 0) attributes |= A_REVERSE;
            break;
    }
}

// Light grey on black, the PC's normal text, is drawn in the terminal's own
// default colours: the screen then looks the same in any colour scheme, and
// beyond the 80x25 screen on a larger terminal.  Every other colour is the
// terminal's numbered colour.
short foreground_colour(int pc)
{
    if (pc == 7) return -1;
    return static_cast<short>(curses_colour[pc & 7] + (pc & 8));
}

short background_colour(int pc)
{
    return pc == 0 ? -1 : curses_colour[pc];
}

void init_colours()
{
    const char* no_color = std::getenv("NO_COLOR");
    if (!has_colors() || (no_color && *no_color)) return;
    start_color();
    use_default_colors();
    if (COLORS >= 16 && COLOR_PAIRS >= 128) {
        colours = Colours::sixteen;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg) {
                const int pair = bg * 16 + (fg ^ 7);
                if (pair != 0) init_pair(static_cast<short>(pair), foreground_colour(fg), background_colour(bg));
            }
    } else if (COLOR_PAIRS >= 64) {
        colours = Colours::eight;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg) {
                const int pair = bg * 8 + (7 - fg);
                if (pair != 0) init_pair(static_cast<short>(pair), foreground_colour(fg), background_colour(bg));
            }
    }
}

// Under a locale that is not UTF-8 the wide box characters cannot be shown:
// code page 437's line-drawing characters go through the terminal's own
// line-drawing set (double lines as single ones), the rest of the upper half
// as "?".  Each entry is a code page 437 byte and the VT100 line-drawing
// letter that curses keys its ACS_ characters by (ACS_ULCORNER is 'l').
struct LineDrawing {
    uint8_t byte;
    char acs;
};

constexpr LineDrawing line_drawing[] = {
    {0xC9, 'l'}, {0xDA, 'l'}, {0xBB, 'k'}, {0xBF, 'k'}, {0xC8, 'm'}, {0xC0, 'm'}, {0xBC, 'j'}, {0xD9, 'j'},
    {0xCD, 'q'}, {0xC4, 'q'}, {0xBA, 'x'}, {0xB3, 'x'}, {0xCC, 't'}, {0xC3, 't'}, {0xB9, 'u'}, {0xB4, 'u'},
    {0xCB, 'w'}, {0xC2, 'w'}, {0xCA, 'v'}, {0xC1, 'v'}, {0xCE, 'n'}, {0xC5, 'n'}, {0xDB, '0'}, {0xB0, 'a'},
    {0xB1, 'a'}, {0xB2, 'a'}, {0xF8, 'f'}, {0xF1, 'g'}, {0xF9, '~'}, {0xFA, '~'}, {0x07, '~'},
};

chtype fallback_character(uint8_t byte)
{
    if (byte >= 0x20 && byte < 0x7F) return byte;
    for (const LineDrawing& d : line_drawing)
        if (d.byte == byte) return NCURSES_ACS(d.acs);
    return byte == 0 ? ' ' : '?';
}

void paint_cell(int row, int column, const Cell& cell)
{
    attr_t attributes = A_NORMAL;
    short pair = 0;
    curses_attributes(cell.attribute, attributes, pair);
    // Writing the bottom-right cell returns ERR although the character is
    // placed, so the results are not checked.
    if (utf8) {
        const wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.character)), L'\0'};
        cchar_t wide;
        setcchar(&wide, text, attributes, pair, nullptr);
        mvadd_wch(row, column, &wide);
    } else {
        mvaddch(row, column, fallback_character(cell.character) | attributes | COLOR_PAIR(pair));
    }
}

// After a resize the terminal may have dropped or moved what it showed
// (rows cut off when it shrank), so the next showing sends everything anew;
// the console hands over every row for it.
void forget_what_was_shown()
{
    clearok(curscr, TRUE);
    erase();
}

// ---------------------------------------------------------------- keys

struct CursesKey {
    int code;
    Key key;
};

constexpr CursesKey curses_keys[] = {
    {KEY_ENTER, Key::enter},
    {KEY_BACKSPACE, Key::backspace},
    {KEY_UP, Key::up},
    {KEY_DOWN, Key::down},
    {KEY_LEFT, Key::left},
    {KEY_RIGHT, Key::right},
    {KEY_HOME, Key::home},
    {KEY_END, Key::end},
    {KEY_PPAGE, Key::page_up},
    {KEY_NPAGE, Key::page_down},
    {KEY_IC, Key::insert},
    {KEY_DC, Key::del},
    {KEY_A1, Key::home},
    {KEY_A3, Key::page_up},
    {KEY_B2, Key::keypad_centre},
    {KEY_C1, Key::end},
    {KEY_C3, Key::page_down},
    {KEY_BTAB, Key::shift_tab},
    {KEY_F(1), Key::f1},
    {KEY_F(2), Key::f2},
    {KEY_F(3), Key::f3},
    {KEY_F(4), Key::f4},
    {KEY_F(5), Key::f5},
    {KEY_F(6), Key::f6},
    {KEY_F(7), Key::f7},
    {KEY_F(8), Key::f8},
    {KEY_F(9), Key::f9},
    {KEY_F(10), Key::f10},
    {KEY_F(11), Key::f11},
    {KEY_F(12), Key::f12},
};

// Typed characters arrive from ncurses as bytes (its own wide-character
// read gathers up to 16 bytes after a byte that is no character, swallowing
// the keys typed after it), decoded in the user's locale.
KeyByteDecoder key_bytes{};

// A key press or a resize from what wgetch returned; `none` for what is no
// key press the PC knows (mouse events, keys outside the table, part of a
// character).
TerminalInput to_key_press(int code, KeyPress& press)
{
    if (code < KEY_MIN) {
        char32_t character = 0;
        if (!decode_key_byte(key_bytes, static_cast<unsigned char>(code), character)) return TerminalInput::none;
        press = {Key::character, character};
        return TerminalInput::key;
    }
    // A function key ends any character being decoded.
    reset_key_decoder(key_bytes);
    if (code == KEY_RESIZE) {
        forget_what_was_shown();
        return TerminalInput::resized;
    }
    for (const CursesKey& k : curses_keys)
        if (k.code == code) {
            press = {k.key, 0};
            return TerminalInput::key;
        }
    return TerminalInput::none;
}

// Whether the terminal's input has hung up or failed.
bool input_hung_up()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) < 0 || (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// ---------------------------------------------------------------- start

char problem_text[160];

// Checks, before anything is sent to the terminal, that the program can run
// on it; nullptr if it can.
const char* check_terminal()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "standard input and output must be a terminal";
    const char* term = std::getenv("TERM");
    if (!term || !*term) return "TERM is not set; set it to your terminal's type (for example xterm-256color)";
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) {
        std::snprintf(problem_text, sizeof problem_text, "unknown terminal type \"%s\" (TERM)", term);
        return problem_text;
    }
    const char* cup = tigetstr("cup");
    int rows = tigetnum("lines");
    int cols = tigetnum("cols");
    del_curterm(cur_term);
    if (!cup || cup == reinterpret_cast<char*>(-1)) {
        std::snprintf(problem_text, sizeof problem_text, "terminal type \"%s\" cannot move the cursor", term);
        return problem_text;
    }
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        cols = size.ws_col;
    }
    if (rows < screen_rows || cols < screen_columns) {
        std::snprintf(problem_text, sizeof problem_text,
                      "the terminal is %dx%d; it needs at least %dx%d (columns x rows)", cols, rows, screen_columns,
                      screen_rows);
        return problem_text;
    }
    return nullptr;
}

}  // namespace

const char* terminal_open()
{
    if (curses_screen) return nullptr;
    // Only the character type follows the user's locale: number formatting
    // must keep its "." whatever the locale.
    std::setlocale(LC_CTYPE, "");
    // The size comes from the terminal itself: LINES and COLUMNS in the
    // environment would override it, and keep overriding it after every
    // resize.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    if (const char* problem = check_terminal()) return problem;
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    // Before curses changes anything: the modes the handlers put back are
    // the ones the program started with.
    arm_fatal_signals();
    curses_screen = newterm(nullptr, stdout, stdin);
    if (!curses_screen) {
        disarm_fatal_signals();
        return "the terminal could not be set up";
    }
    set_term(curses_screen);
    prepare_leaving_sequence();
    cbreak();
    noecho();
    nonl();  // Enter arrives as 13
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    meta(stdscr, TRUE);
    set_escdelay(25);  // a lone Escape is seen at once
    curs_set(1);
    init_colours();
    return nullptr;
}

void terminal_close()
{
    if (!curses_screen) return;
    endwin();
    delscreen(curses_screen);
    curses_screen = nullptr;
    std::fflush(stdout);
    disarm_fatal_signals();
}

void terminal_show(const ScreenModel& screen, uint32_t rows)
{
    if (!curses_screen) return;
    const int visible_rows = LINES < screen_rows ? LINES : screen_rows;
    const int visible_columns = COLS < screen_columns ? COLS : screen_columns;
    for (int row = 0; row < visible_rows; ++row) {
        if (!(rows & (1u << row))) continue;
        for (int column = 0; column < visible_columns; ++column) paint_cell(row, column, screen.cells[row][column]);
    }
    if (screen.row <= LINES && screen.column <= COLS) move(screen.row - 1, screen.column - 1);
    refresh();
}

TerminalInput terminal_wait_key(KeyPress& press)
{
    for (;;) {
        errno = 0;
        const int code = wgetch(stdscr);
        if (code == ERR) {
            // Interrupted by a signal that does not end the program (a stop
            // and continue, say): read again.  Any other failure of a blocking
            // read means the terminal is gone.
            if (errno == EINTR && !input_hung_up()) continue;
            end_terminal_lost();
        }
        const TerminalInput input = to_key_press(code, press);
        if (input != TerminalInput::none) return input;
    }
}

TerminalInput terminal_poll_key(KeyPress& press)
{
    nodelay(stdscr, TRUE);
    TerminalInput found = TerminalInput::none;
    for (;;) {
        const int code = wgetch(stdscr);
        if (code == ERR) break;  // nothing waiting
        found = to_key_press(code, press);
        if (found != TerminalInput::none) break;
    }
    nodelay(stdscr, FALSE);
    return found;
}
