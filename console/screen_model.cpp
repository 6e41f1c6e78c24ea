// The screen model's routines: the only code that writes the model's cells,
// cursor, attribute and changed-row marks.  The console (console.cpp) calls
// them; the terminal layer only reads the cells it is handed.
#include "console/screen_model.h"

#include <cstring>

#include "console/cp437.h"

namespace {

void blank_row(ScreenModel& screen, int row)
{
    for (Cell& cell : screen.cells[row - 1]) cell = {' ', screen.attribute};
    screen.changed_rows |= 1u << (row - 1);
}

// Down one row; past the last row the screen moves up and the cursor stays
// on the (new, blank) bottom row.
void line_feed(ScreenModel& screen)
{
    if (screen.row < screen_rows) {
        ++screen.row;
        return;
    }
    std::memmove(screen.cells[0], screen.cells[1], sizeof screen.cells[0] * (screen_rows - 1));
    blank_row(screen, screen_rows);
    screen.changed_rows = all_screen_rows;
}

}  // namespace

ScreenModel make_screen_model(uint8_t attribute)
{
    ScreenModel screen{};
    screen.attribute = attribute;
    model_clear(screen);
    return screen;
}

void model_clear(ScreenModel& screen)
{
    for (int row = 1; row <= screen_rows; ++row) blank_row(screen, row);
    screen.column = 1;
    screen.row = 1;
}

void model_move(ScreenModel& screen, int column, int row)
{
    if (column < 1 || column > screen_columns || row < 1 || row > screen_rows) return;
    screen.column = column;
    screen.row = row;
}

void model_set_attribute(ScreenModel& screen, uint8_t attribute)
{
    screen.attribute = attribute;
}

uint32_t model_take_changes(ScreenModel& screen)
{
    const uint32_t changed = screen.changed_rows;
    screen.changed_rows = 0;
    return changed;
}

SavedRow model_save_row(const ScreenModel& screen, int row)
{
    SavedRow saved{};
    saved.row = row < 1 ? 1 : row > screen_rows ? screen_rows : row;
    std::memcpy(saved.cells, screen.cells[saved.row - 1], sizeof saved.cells);
    return saved;
}

void model_restore_row(ScreenModel& screen, const SavedRow& saved)
{
    std::memcpy(screen.cells[saved.row - 1], saved.cells, sizeof saved.cells);
    screen.changed_rows |= 1u << (saved.row - 1);
}

void model_put(ScreenModel& screen, uint8_t character)
{
    switch (character) {
        case '\n':
            screen.column = 1;
            line_feed(screen);
            return;
        case '\r':
            screen.column = 1;
            return;
        default:
            break;
    }
    screen.cells[screen.row - 1][screen.column - 1] = {character, screen.attribute};
    screen.changed_rows |= 1u << (screen.row - 1);
    if (++screen.column > screen_columns) {
        screen.column = 1;
        line_feed(screen);
    }
}

void model_put_at(ScreenModel& screen, int column, int row, uint8_t character)
{
    if (column < 1 || column > screen_columns || row < 1 || row > screen_rows) return;
    screen.cells[row - 1][column - 1] = {character, screen.attribute};
    screen.changed_rows |= 1u << (row - 1);
}

void model_put_text(ScreenModel& screen, const char* text)
{
    // Converted in pieces through a fixed buffer, each piece ending on a
    // character boundary where there is one.
    uint8_t bytes[256];
    size_t left = std::strlen(text);
    while (left > 0) {
        size_t piece = left < sizeof bytes ? left : sizeof bytes;
        if (piece < left) {
            size_t boundary = piece;
            while (boundary > piece - 4 && (static_cast<unsigned char>(text[boundary]) & 0xC0) == 0x80) --boundary;
            if ((static_cast<unsigned char>(text[boundary]) & 0xC0) != 0x80) piece = boundary;
        }
        const size_t count = cp437_from_utf8(text, piece, bytes);
        for (size_t i = 0; i < count; ++i) model_put(screen, bytes[i]);
        text += piece;
        left -= piece;
    }
}

ScreenView model_view(const ScreenModel& screen, int terminal_rows, int terminal_columns)
{
    ScreenView view{};
    view.height = terminal_rows < 1 ? 1 : terminal_rows > screen_rows ? screen_rows : terminal_rows;
    view.width = terminal_columns < 1 ? 1 : terminal_columns > screen_columns ? screen_columns : terminal_columns;
    view.first_row = screen.row > view.height ? screen.row - view.height + 1 : 1;
    view.first_column = screen.column > view.width ? screen.column - view.width + 1 : 1;
    return view;
}
