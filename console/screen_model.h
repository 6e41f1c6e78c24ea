// The console's screen as a PC keeps it in text memory: 25 rows of 80 cells,
// each a code page 437 byte and an attribute, with the cursor and the
// current attribute.  Pure data and routines: scrolling is a move of rows
// and clipping a bounds check, so they are tested without a terminal.
//
// This file owns the model: only these routines write its cells, its
// cursor, its attribute and its marks of changed rows.  The console
// (console.cpp) drives them for the screens; the terminal layer
// (terminal_curses.cpp, behind terminal.h) only reads the cells and is
// handed the changed rows to paint.
#pragma once

#include <cstdint>

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;

// Light grey on black, the PC's start-up attribute.
inline constexpr uint8_t default_attribute = 0x07;

struct Cell {
    uint8_t character;  // code page 437
    uint8_t attribute;  // PC attribute

    bool operator==(const Cell&) const = default;
};

struct ScreenModel {
    Cell cells[screen_rows][screen_columns];  // [row - 1][column - 1]
    int column;                               // 1 to 80
    int row;                                  // 1 to 25
    uint8_t attribute;
    uint32_t changed_rows;  // bit row - 1 set: that row is not yet on the terminal
};

// The bit of every row in ScreenModel::changed_rows.
inline constexpr uint32_t all_screen_rows = (1u << screen_rows) - 1;

// Blank screen in `attribute`, cursor at (1, 1), every row marked changed.
ScreenModel make_screen_model(uint8_t attribute = default_attribute);

// Every cell a blank in the current attribute; cursor to (1, 1).
void model_clear(ScreenModel& screen);

// Cursor to (column, row) if that is on the screen; otherwise unchanged.
void model_move(ScreenModel& screen, int column, int row);

// The attribute that the following writes and clears use.
void model_set_attribute(ScreenModel& screen, uint8_t attribute);

// One code page 437 byte at the cursor in the current attribute, the cursor
// one column on.  Past column 80 the cursor goes to the next row; past row 25
// the screen scrolls up one row (the cells keep their attributes; the new
// bottom row is blank in the current attribute).  "\n" moves to column 1 of
// the next row and "\r" to column 1 of this one.
void model_put(ScreenModel& screen, uint8_t character);

// One code page 437 byte at (column, row) in the current attribute, the
// cursor left where it is; a position off the screen writes nothing.  For a
// field that reaches the right edge: its last cell is written without the
// wrap (and, on row 25, the scroll) that model_put would make.
void model_put_at(ScreenModel& screen, int column, int row, uint8_t character);

// UTF-8 text converted to code page 437 ("?" for what it lacks), each byte
// as model_put writes it.
void model_put_text(ScreenModel& screen, const char* text);

// The rows changed since the last call, as bits (row - 1); the marks are
// cleared.  What the console hands to the terminal to paint.
uint32_t model_take_changes(ScreenModel& screen);

// One row's cells, kept to be put back later as they were.
struct SavedRow {
    int row;  // 1 to 25
    Cell cells[screen_columns];
};

// The cells of `row` (1 to 25, taken as the nearest end of that range).
SavedRow model_save_row(const ScreenModel& screen, int row);

// Puts a saved row back, cells and attributes, and marks it changed.
void model_restore_row(ScreenModel& screen, const SavedRow& saved);

// The part of the screen that a terminal shows: `height` rows from
// first_row and `width` columns from first_column (1-based).
struct ScreenView {
    int first_row;
    int first_column;
    int height;
    int width;

    bool operator==(const ScreenView&) const = default;
};

// The part shown on a terminal of terminal_rows x terminal_columns cells:
// all of the screen on a terminal of at least 80x25 (the rest of a larger
// terminal stays blank).  On a smaller one, the part nearest the top left
// that holds the cursor: it moves only as far as the cursor needs, so the
// line being answered and what was just written above it are in view.  A
// size below 1 counts as 1.
ScreenView model_view(const ScreenModel& screen, int terminal_rows, int terminal_columns);
