// The terminal through ncursesw: the screen model painted cell by cell
// (curses sends only what changed), the part of it that a small terminal
// can show, keys read byte by byte and decoded by the key decoder
// (key_decoder.h), resizes and continues answered with a whole repaint, and
// the terminal restored on every way out.  This file owns the terminal (its
// modes, the curses screen); the signals (fatal ones, job control, resizes)
// are terminal_signals.cpp's, armed and disarmed from here.  It reads the
// screen model that the console (console.cpp) owns and hands it, and never
// writes it.  A terminal that has gone is reported to the console
// (TerminalInput::lost), never ended here.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/terminal.h"
#include "console/terminal_signals.h"

namespace {

SCREEN* curses_screen = nullptr;
bool utf8 = false;

enum class Colours { none, eight, sixteen };
Colours colours = Colours::none;
// Without colours, what shows a foreground other than light grey: bold, or
// on a terminal without bold what it has (underline, standout, reverse).
attr_t emphasis = A_BOLD;

// PC colour number (0 to 7) -> curses colour.  PC red (4) is ANSI red (1).
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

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
            if (foreground != 7) attributes |= emphasis;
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

bool has_string(const char* name)
{
    const char* text = tigetstr(name);
    return text && text != reinterpret_cast<char*>(-1);
}

void init_colours()
{
    emphasis = has_string("bold")   ? A_BOLD
               : has_string("smul") ? A_UNDERLINE
               : has_string("smso") ? A_STANDOUT
                                    : A_REVERSE;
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

// ---------------------------------------------------------------- size

// The curses screens are never larger than what the bench shows: curses is
// told that the terminal is at most 80x25, so its screens (three of the
// terminal's size) stay small on a terminal of any size; on a larger one the
// 80x25 screen stands at the top left and the rest stays blank.
int terminfo_rows = 0;
int terminfo_columns = 0;

// The terminal's size as the system reports it, else as terminfo gives it,
// else 80x25.
void terminal_size(int& height, int& width)
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        height = size.ws_row;
        width = size.ws_col;
        return;
    }
    height = terminfo_rows > 0 ? terminfo_rows : screen_rows;
    width = terminfo_columns > 0 ? terminfo_columns : screen_columns;
}

// The size curses works with: the terminal's, at most 80x25.  Curses takes
// it from LINES and COLUMNS (use_env), here and whenever it looks again.
void set_curses_size(int& height, int& width)
{
    terminal_size(height, width);
    if (height > screen_rows) height = screen_rows;
    if (width > screen_columns) width = screen_columns;
    char text[8];
    std::snprintf(text, sizeof text, "%d", height);
    setenv("LINES", text, 1);
    std::snprintf(text, sizeof text, "%d", width);
    setenv("COLUMNS", text, 1);
}

// The part of the screen model on the terminal now, and whether all of it
// must be painted anew at the next showing (the terminal was taken over or
// resized, or the part shown moved).
ScreenView shown_view{};
bool repaint_all = true;

// ---------------------------------------------------------------- leaving

// Whether the terminal has an alternate screen, which gives the shell its
// own screen back on leaving.  Without one the shell goes on on the
// bench's screen, on the row below the lowest one drawn on (0-based; 0 when
// nothing is drawn, as after a quit, which clears it).
bool alternate_screen = false;
int shell_row = 0;

// The row below the lowest one of `view` that shows a character.
int row_below_drawing(const ScreenModel& screen, const ScreenView& view)
{
    for (int row = view.height; row > 0; --row)
        for (int column = 0; column < view.width; ++column) {
            const uint8_t c = screen.cells[view.first_row + row - 2][view.first_column - 1 + column].character;
            if (c != ' ' && c != 0) return row;
        }
    return 0;
}

// The bytes a fatal signal or a stop leaves the terminal with, for its size
// now and what is drawn.
void update_leaving_sequence()
{
    int height = 0;
    int width = 0;
    terminal_size(height, width);
    prepare_leaving_sequence(height, alternate_screen ? -1 : shell_row);
}

int put_byte(int c)
{
    return std::putchar(c);
}

void put_capability(const char* text)
{
    if (text && text != reinterpret_cast<char*>(-1)) tputs(text, 1, put_byte);
}

// ---------------------------------------------------------------- resizes

// Takes up the size of this moment if a resize or a continue came; true if
// one did.  The terminal may have dropped or moved what it showed (rows cut
// off when it shrank; a shell's output while the program was stopped), so
// the next showing sends everything anew.
bool take_lost_screen()
{
    if (!take_screen_lost()) return false;
    int height = 0;
    int width = 0;
    set_curses_size(height, width);
    resizeterm(height, width);
    clearok(curscr, TRUE);
    repaint_all = true;
    update_leaving_sequence();
    return true;
}

// ---------------------------------------------------------------- keys

// The keys whose sequences terminfo gives, added to the sequences the
// decoder knows by itself (where both know one, the decoder's meaning holds:
// the keypad's 7 in application mode is "7", not Home).
struct TerminfoKey {
    const char* name;
    Key key;
};

constexpr TerminfoKey terminfo_keys[] = {
    {"kcuu1", Key::up},    {"kcud1", Key::down},    {"kcub1", Key::left},
    {"kcuf1", Key::right}, {"khome", Key::home},    {"kend", Key::end},
    {"kpp", Key::page_up}, {"knp", Key::page_down}, {"kich1", Key::insert},
    {"kdch1", Key::del},   {"kent", Key::enter},    {"kcbt", Key::shift_tab},
    {"ka1", Key::home},    {"ka3", Key::page_up},   {"kb2", Key::keypad_centre},
    {"kc1", Key::end},     {"kc3", Key::page_down}, {"kf1", Key::f1},
    {"kf2", Key::f2},      {"kf3", Key::f3},        {"kf4", Key::f4},
    {"kf5", Key::f5},      {"kf6", Key::f6},        {"kf7", Key::f7},
    {"kf8", Key::f8},      {"kf9", Key::f9},        {"kf10", Key::f10},
    {"kf11", Key::f11},    {"kf12", Key::f12},
};

KeySequence terminal_sequences[sizeof terminfo_keys / sizeof terminfo_keys[0]];
size_t terminal_sequence_count = 0;

// The escape sequences of the terminal's keys, from its terminfo entry.
void load_terminal_sequences()
{
    terminal_sequence_count = 0;
    for (const TerminfoKey& k : terminfo_keys) {
        const char* bytes = tigetstr(k.name);
        if (!bytes || bytes == reinterpret_cast<char*>(-1) || bytes[0] != '\x1b') continue;
        const size_t length = std::strlen(bytes);
        KeySequence& s = terminal_sequences[terminal_sequence_count];
        if (length < 2 || length > sizeof s.bytes) continue;
        std::memcpy(s.bytes, bytes, length);
        s.length = static_cast<uint8_t>(length);
        s.press = {k.key, 0};
        ++terminal_sequence_count;
    }
}

// How long the rest of an escape sequence may take to come; after that an
// Escape alone is Escape.  A terminal sends the bytes of one key together,
// so 25 ms is plenty for them and short enough that Escape acts at once.
constexpr int escape_delay_ms = 25;

KeyDecoder decoder{};

// Bytes read from the terminal and not yet decoded, and key presses decoded
// and not yet handed out.
unsigned char input[256];
int input_start = 0;
int input_end = 0;
DecodedKeys decoded{};
int decoded_taken = 0;

bool take_decoded(KeyPress& press)
{
    if (decoded_taken >= decoded.count) return false;
    press = decoded.presses[decoded_taken++];
    return true;
}

void set_decoded(const DecodedKeys& keys)
{
    decoded = keys;
    decoded_taken = 0;
}

enum class Arrival { bytes, screen_lost, timeout, lost };

// How often a program in the background looks whether it has been brought
// to the foreground: nothing tells it when a shell's "fg" gives it the
// terminal while it runs.
constexpr int background_look_ms = 100;

// Waits up to `timeout_ms` (-1: for ever) for bytes from the terminal, which
// go into `input`, or for a resize or continue.  `lost`: the terminal is
// gone (hang-up, end of input); nothing more can be read.  In the
// background the terminal is the shell's: its keys are left to it, and the
// program takes the terminal again as soon as it is in the foreground.
Arrival wait_for_input(int timeout_ms)
{
    for (;;) {
        if (screen_lost_pending()) return Arrival::screen_lost;
        const bool background = !terminal_in_foreground();
        const int wait_ms =
            background && (timeout_ms < 0 || timeout_ms > background_look_ms) ? background_look_ms : timeout_ms;
        pollfd fds[2] = {{job_control_wake_fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = poll(fds, background ? 1 : 2, wait_ms);
        if (ready < 0) {
            // Interrupted by a signal that does not end the program (a
            // resize, a stop and continue): look again.
            if (errno == EINTR) continue;
            return Arrival::lost;
        }
        if (background && terminal_in_foreground()) {
            take_terminal_in_foreground();
            return Arrival::screen_lost;
        }
        if (ready == 0) {
            if (wait_ms == timeout_ms) return Arrival::timeout;
            if (timeout_ms > 0) timeout_ms -= wait_ms;
            continue;
        }
        if (fds[0].revents) clear_job_control_wake();
        if (background) continue;
        if (fds[1].revents & POLLIN) {
            const ssize_t count = read(STDIN_FILENO, input, sizeof input);
            if (count > 0) {
                input_start = 0;
                input_end = static_cast<int>(count);
                return Arrival::bytes;
            }
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return Arrival::lost;  // end of input, or a read error (EIO after a hang-up)
        } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return Arrival::lost;
        }
    }
}

// Ctrl-L, which asks for the whole screen to be drawn again.
constexpr char32_t redraw_key = 0x0C;

// The next key press or resize.  `wait`: for as long as it takes; otherwise
// only what is waiting now, and the escape delay for the rest of a sequence
// begun.
TerminalInput next_input(KeyPress& press, bool wait)
{
    for (;;) {
        if (take_decoded(press)) {
            if (!(press.key == Key::character && press.character == redraw_key)) return TerminalInput::key;
            // Something else wrote over the screen: all of it is sent anew.
            clearok(curscr, TRUE);
            repaint_all = true;
            return TerminalInput::screen_lost;
        }
        if (take_lost_screen()) return TerminalInput::screen_lost;
        if (input_start < input_end) {
            set_decoded(decode_key_byte(decoder, input[input_start++]));
            continue;
        }
        // Everything read is decoded.  A sequence begun, or a CR whose LF may
        // follow, waits for the escape delay, no longer.
        const KeyWait pending = key_decoder_wait(decoder);
        const bool brief = pending == KeyWait::sequence || (wait && pending == KeyWait::line_feed);
        const int timeout = brief ? escape_delay_ms : wait ? -1 : 0;
        const Arrival arrival = wait_for_input(timeout);
        if (arrival == Arrival::lost) return TerminalInput::lost;
        if (arrival != Arrival::timeout) continue;
        if (!brief) return TerminalInput::none;
        set_decoded(end_key_wait(decoder));
    }
}

// ---------------------------------------------------------------- start

char problem_text[160];

// Checks, before anything is sent to the terminal, that the program can run
// on it; nullptr if it can.  Any size will do.
const char* check_terminal()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "standard input and output must be a terminal";
    // Keys read from one terminal while the screen is on another would be
    // read in that terminal's own modes, which the bench neither sets nor
    // puts back.
    struct stat keys {};
    struct stat screen {};
    if (fstat(STDIN_FILENO, &keys) != 0 || fstat(STDOUT_FILENO, &screen) != 0 || keys.st_rdev != screen.st_rdev)
        return "standard input and output must be the same terminal";
    const char* term = std::getenv("TERM");
    if (!term || !*term) return "TERM is not set; set it to your terminal's type (for example xterm-256color)";
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) {
        std::snprintf(problem_text, sizeof problem_text, "unknown terminal type \"%s\" (TERM)", term);
        return problem_text;
    }
    const char* cup = tigetstr("cup");
    terminfo_rows = tigetnum("lines");
    terminfo_columns = tigetnum("cols");
    del_curterm(cur_term);
    if (!cup || cup == reinterpret_cast<char*>(-1)) {
        std::snprintf(problem_text, sizeof problem_text, "terminal type \"%s\" cannot move the cursor", term);
        return problem_text;
    }
    return nullptr;
}

// Ctrl-S and Ctrl-Q are keys like any other while the bench runs: the
// terminal's flow control is off.  Curses keeps these modes as the
// program's, and so does a continue after a stop (prepare_job_control);
// leaving gives back the modes the terminal had before.
void flow_control_off()
{
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
}

}  // namespace

const char* terminal_open()
{
    if (curses_screen) return nullptr;
    // Only the character type follows the user's locale: number formatting
    // must keep its "." whatever the locale.
    std::setlocale(LC_CTYPE, "");
    if (const char* problem = check_terminal()) return problem;
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    // Before curses changes anything: the modes the handlers put back are
    // the ones the program started with.
    arm_fatal_signals();
    // Before curses starts, so that curses leaves resizes and stops to us.
    arm_job_control();
    int height = 0;
    int width = 0;
    set_curses_size(height, width);
    use_env(TRUE);
    curses_screen = newterm(nullptr, stdout, stdin);
    if (!curses_screen) {
        disarm_job_control();
        disarm_fatal_signals();
        return "the terminal could not be set up";
    }
    set_term(curses_screen);
    alternate_screen = has_string("smcup") && has_string("rmcup");
    shell_row = 0;
    update_leaving_sequence();
    cbreak();
    noecho();
    nonl();
    // Keys are read and decoded here, not by curses; keypad() only puts the
    // terminal's keys in the mode whose sequences terminfo lists.
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    meta(stdscr, TRUE);
    typeahead(-1);  // a screen update is never cut short by keys typed meanwhile
    curs_set(1);
    init_colours();
    flow_control_off();
    prepare_job_control();
    load_terminal_sequences();
    decoder = make_key_decoder(terminal_sequences, terminal_sequence_count);
    repaint_all = true;
    return nullptr;
}

void terminal_close()
{
    if (!curses_screen) return;
    int height = 0;
    int width = 0;
    terminal_size(height, width);
    // The scroll region the whole terminal again, while still on the
    // bench's screen: curses keeps it to the rows it draws on.
    const char* region = tigetstr("csr");
    if (region && region != reinterpret_cast<char*>(-1)) put_capability(tiparm(region, 0, height - 1));
    std::fflush(stdout);
    endwin();
    if (!alternate_screen) {
        // The shell goes on below what was drawn.
        put_capability(tiparm(tigetstr("cup"), shell_row < height ? shell_row : height - 1, 0));
        if (shell_row >= height) std::fputs("\r\n", stdout);
    }
    delscreen(curses_screen);
    curses_screen = nullptr;
    std::fflush(stdout);
    disarm_job_control();
    disarm_fatal_signals();
}

void terminal_show(const ScreenModel& screen, uint32_t rows)
{
    if (!curses_screen) return;
    take_lost_screen();
    // In the background the terminal is a shell's: nothing is shown until
    // the program is brought back, and then all of it.
    if (!terminal_in_foreground()) {
        repaint_all = true;
        return;
    }
    const ScreenView view = model_view(screen, LINES, COLS);
    if (!(view == shown_view)) repaint_all = true;
    for (int row = 0; row < view.height; ++row) {
        const int model_row = view.first_row + row;
        if (!repaint_all && !(rows & (1u << (model_row - 1)))) continue;
        for (int column = 0; column < view.width; ++column)
            paint_cell(row, column, screen.cells[model_row - 1][view.first_column - 1 + column]);
    }
    shown_view = view;
    repaint_all = false;
    if (!alternate_screen) {
        const int below = row_below_drawing(screen, view);
        if (below != shell_row) {
            shell_row = below;
            update_leaving_sequence();
        }
    }
    move(screen.row - view.first_row, screen.column - view.first_column);
    refresh();
}

uint32_t terminal_continues()
{
    return static_cast<uint32_t>(continues_so_far());
}

TerminalInput terminal_wait_key(KeyPress& press)
{
    return next_input(press, true);
}

TerminalInput terminal_poll_key(KeyPress& press)
{
    return next_input(press, false);
}
