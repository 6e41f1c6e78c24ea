// The menu: its box and red hot keys drawn from tables, and the loop that
// dispatches a key to the chosen test through the table of choices.  The
// tests themselves are in the other files of app/.
#include "app/screens.h"

namespace {

constexpr uint8_t light_grey = 0x07;
constexpr uint8_t red = 0x04;

// Line n at column 26, row n.
constexpr const char* menu_lines[16] = {
    "╔═════ CORDIC Tests ═════╗", "║                        ║", "║  1) One Angle (Degree) ║",
    "║                        ║", "║  2) One Angle (CORDIC) ║", "║                        ║",
    "║  3) List Series        ║", "║                        ║", "║  4) Statistics         ║",
    "║                        ║", "║  5) Time Test          ║", "║                        ║",
    "║  6) Quit               ║", "║                        ║", "║  Enter choice :        ║",
    "╚════════════════════════╝",
};

struct HotKey {
    int column;
    int row;
    char letter;
};

// Drawn in red over the same letters of the menu lines.
constexpr HotKey hot_keys[] = {{43, 3, 'D'}, {43, 5, 'C'}, {32, 7, 'L'}, {32, 9, 'S'}, {32, 11, 'T'}, {32, 13, 'Q'}};

struct Choice {
    char keys[3];
    void (*run)();  // nullptr: quit
};

constexpr Choice choices[] = {
    {{'1', 'D', 'd'}, check_degree_angle}, {{'2', 'C', 'c'}, check_cordic_angle}, {{'3', 'L', 'l'}, list_degree_series},
    {{'4', 'S', 's'}, error_statistics},   {{'5', 'T', 't'}, timing_comparison},  {{'6', 'Q', 'q'}, nullptr},
};

const Choice* find_choice(int8_t key)
{
    for (const Choice& choice : choices)
        for (const char k : choice.keys)
            if (k == key) return &choice;
    return nullptr;
}

}  // namespace

uint8_t show_menu()
{
    const uint8_t saved = get_attribute();
    clear_screen();
    set_attribute(light_grey);
    for (int row = 1; row <= 16; ++row) {
        move_cursor(26, row);
        put_text(menu_lines[row - 1]);
    }
    set_attribute(red);
    for (const HotKey& hot : hot_keys) {
        move_cursor(hot.column, hot.row);
        put_char(static_cast<uint8_t>(hot.letter));
    }
    move_cursor(46, 15);
    set_attribute(saved);
    // A key without a character code is taken whole and gives 0, which
    // matches no choice: its scan code never acts as a key of its own.
    return read_whole_key();
}

int run_bench()
{
    for (;;) {
        // Codes 128 to 255 become negative and match no choice; so does 0.
        const auto key = static_cast<int8_t>(show_menu());
        const Choice* choice = find_choice(key);
        if (!choice) continue;
        if (!choice->run) {
            clear_screen();
            return 0;
        }
        choice->run();
    }
}
