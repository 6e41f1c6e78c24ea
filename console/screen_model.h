// The console's screen as a PC keeps it in text memory: 25 rows of 80 cells,
// each a code page 437 byte and an attribute, with the cursor and the
// current attribute.  Pure data and routines: scrolling is a move of rows
// and clipping a bounds check, so they are tested without a terminal.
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

// Blank screen in `attribute`, cursor at (1, 1), every row marked changed.
ScreenModel make_screen_model(uint8_t attribute = default_attribute);

// Every cell a blank in the current attribute; cursor to (1, 1).
void model_clear(ScreenModel& screen);

// Cursor to (column, row) if that is on the screen; otherwise unchanged.
void model_move(ScreenModel& screen, int column, int row);

// One code page 437 byte at the cursor in the current attribute, the cursor
// one column on.  Past column 80 the cursor goes to the next row; past row 25
// the screen scrolls up one row (the cells keep their attributes; the new
// bottom row is blank in the current attribute).  "\n" moves to column 1 of
// the next row and "\r" to column 1 of this one.
void model_put(ScreenModel& screen, uint8_t character);

// UTF-8 text converted to code page 437 ("?" for what it lacks), each byte
// as model_put writes it.
void model_put_text(ScreenModel& screen, const char* text);
