#include "tests/fake_terminal.h"

#include <deque>
#include <stdexcept>

#include "console/cp437.h"
#include "console/terminal.h"
#include "tests/utf8.h"

namespace {

std::deque<KeyPress> script;
std::vector<ScreenModel> shown;

}  // namespace

void fake_keys(const std::vector<KeyPress>& presses)
{
    script.assign(presses.begin(), presses.end());
    shown.clear();
}

void fake_type(const std::string& text)
{
    std::vector<KeyPress> presses;
    for (const char c : text)
        presses.push_back(c == '\r' ? KeyPress{Key::enter, 0}
                                    : KeyPress{Key::character, static_cast<unsigned char>(c)});
    fake_keys(presses);
}

const ScreenModel& fake_screen()
{
    if (shown.empty()) throw std::runtime_error("nothing has been shown yet");
    return shown.back();
}

const std::vector<ScreenModel>& fake_shown_screens()
{
    return shown;
}

std::string fake_row(const ScreenModel& screen, int row)
{
    std::string text;
    for (const Cell& cell : screen.cells[row - 1]) append_utf8(text, cp437_to_unicode(cell.character));
    return text;
}

std::string fake_row(int row)
{
    return fake_row(fake_screen(), row);
}

const char* terminal_open()
{
    return nullptr;
}

void terminal_close() {}

uint32_t terminal_continues()
{
    return 0;
}

void terminal_show(const ScreenModel& screen, uint32_t)
{
    shown.push_back(screen);
}

TerminalInput terminal_wait_key(KeyPress& press)
{
    if (script.empty()) throw std::runtime_error("the test ran out of key presses");
    press = script.front();
    script.pop_front();
    return TerminalInput::key;
}

TerminalInput terminal_poll_key(KeyPress& press)
{
    if (script.empty()) return TerminalInput::none;
    press = script.front();
    script.pop_front();
    return TerminalInput::key;
}
