// A terminal for tests, linked in place of the real one: key presses come
// from a script, and the screen the console last showed can be read back.
#pragma once

#include <string>
#include <vector>

#include "console/keys.h"
#include "console/screen_model.h"

// Key presses that terminal_wait_key and terminal_poll_key hand out, in
// order.  When they run out, a wait throws std::runtime_error.
void fake_keys(const std::vector<KeyPress>& presses);

// Each character of `text` as a typed key ("\r" as Enter).
void fake_type(const std::string& text);

// The screen model as last shown.
const ScreenModel& fake_screen();

// Row `row` (1 to 25) of the shown screen as UTF-8, trailing blanks kept.
std::string fake_row(int row);
