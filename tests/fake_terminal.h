// A terminal for tests, linked in place of the real one: key presses come
// from a script, and each screen the console showed can be read back as it
// was at that moment.
#pragma once

#include <string>
#include <vector>

#include "console/keys.h"
#include "console/screen_model.h"

// Key presses that terminal_wait_key and terminal_poll_key hand out, in
// order.  When they run out, a wait throws std::runtime_error.  Also forgets
// the screens shown so far.
void fake_keys(const std::vector<KeyPress>& presses);

// Each character of `text` as a typed key ("\r" as Enter).
void fake_type(const std::string& text);

// The screen as last shown.
const ScreenModel& fake_screen();

// Every screen shown since the last fake_keys or fake_type, in order.
const std::vector<ScreenModel>& fake_shown_screens();

// Row `row` (1 to 25) of a screen as UTF-8, trailing blanks kept; by
// default of the screen last shown.
std::string fake_row(int row);
std::string fake_row(const ScreenModel& screen, int row);
