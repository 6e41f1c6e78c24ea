// The menu: its box, its red hot keys and the loop that dispatches a key to
// the chosen test, all from one table of choices.  The tests themselves are
// in the other files of app/.
#include "app/screens.h"

#include <iterator>
#include <string>

namespace {

constexpr uint8_t light_grey = 0x07;
constexpr uint8_t red = 0x04;

// The menu's choices, one a row: what the menu shows after the digit, the
// letter drawn in red (its first occurrence in the label), and what the
// choice runs (nullptr: quit).  Choice n is chosen by the digit n and by its
// letter in either case.  To add a choice, add its row.
struct Choice {
    const char* label;
    char letter;
    void (*run)();
};
constexpr Choice choices[] = {
    {"One Angle (Degree)", 'D', check_degree_angle}, {"One Angle (CORDIC)", 'C', check_cordic_angle},
    {"List Series", 'L', list_degree_series},        {"Statistics", 'S', error_statistics},
    {"Time Test", 'T', timing_comparison},           {"Quit", 'Q', nullptr},
};
constexpr int choice_count = static_cast<int>(std::size(choices));

// The box: its top at row 1, column 26; inside it a blank row before each
// choice and before the prompt, then the bottom.
constexpr int box_column = 26;
constexpr int box_width = 24;  // inside the frame
constexpr const char* box_top = "╔═════ CORDIC Tests ═════╗";
constexpr const char* box_bottom = "╚════════════════════════╝";
constexpr const char* prompt_text = "Enter choice :";
constexpr int label_offset = 6;  // the frame and "  1) " before each label
constexpr int prompt_row = 3 + 2 * choice_count;
constexpr int prompt_cursor_column = box_column + 20;  // the cursor waits three blanks after the colon

int choice_row(int index)
{
    return 3 + 2 * index;
}

// One line inside the frame: `text` after two blanks, padded to the width.
std::string box_line(const std::string& text)
{
    std::string inside = text.empty() ? "" : "  " + text;
    inside.resize(box_width, ' ');
    return "║" + inside + "║";
}

const Choice* find_choice(int8_t key)
{
    for (int i = 0; i < choice_count; ++i) {
        const Choice& choice = choices[i];
        const char lower = static_cast<char>(choice.letter - 'A' + 'a');
        if (key == '1' + i || key == choice.letter || key == lower) return &choice;
    }
    return nullptr;
}

}  // namespace

uint8_t show_menu()
{
    const uint8_t saved = get_attribute();
    clear_screen();
    set_attribute(light_grey);
    auto line = [](int row, const std::string& text) {
        move_cursor(box_column, row);
        put_text(text.c_str());
    };
    line(1, box_top);
    for (int i = 0; i < choice_count; ++i) {
        line(choice_row(i) - 1, box_line(""));
        line(choice_row(i), box_line(std::string(1, static_cast<char>('1' + i)) + ") " + choices[i].label));
    }
    line(prompt_row - 1, box_line(""));
    line(prompt_row, box_line(prompt_text));
    line(prompt_row + 1, box_bottom);
    set_attribute(red);
    for (int i = 0; i < choice_count; ++i) {
        const std::string label = choices[i].label;
        move_cursor(box_column + label_offset + static_cast<int>(label.find(choices[i].letter)), choice_row(i));
        put_char(static_cast<uint8_t>(choices[i].letter));
    }
    move_cursor(prompt_cursor_column, prompt_row);
    set_attribute(saved);
    // A key without a character code is taken whole and gives 0, which
    // matches no choice: its scan code never acts as a key of its own.
    return read_whole_key();
}

std::string menu_keys_sentence()
{
    const Choice& last = choices[choice_count - 1];
    return "The menu's keys are 1 to " + std::to_string(choice_count) + "; " + std::to_string(choice_count) + " or " +
           last.letter + " quits.";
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
