#include "tests/fake_terminal.h"

#include <deque>
#include <stdexcept>

#include "console/cp437.h"
#include "console/terminal.h"
#include "tests/utf8.h"

namespace {

std::deque<KeyPress> script;
const ScreenModel* shown = nullptr;

}  // namespace

void fake_keys(const std::vector<KeyPress>& presses)
{
    script.assign(presses.begin(), presses.end());
}

void fake_type(const std::string& text)
{
    script.clear();
    for (const char c : text)
        script.push_back(c == '\r' ? KeyPress{Key::enter, 0} : KeyPress{Key::character, static_cast<unsigned char>(c)});
}

const ScreenModel& fake_screen()
{
    if (!shown) throw std::runtime_error("nothing has been shown yet");
    return *shown;
}

std::string fake_row(int row)
{
    std::string text;
    for (const Cell& cell : fake_screen().cells[row - 1]) append_utf8(text, cp437_to_unicode(cell.character));
    return text;
}

const char* terminal_open()
{
    return nullptr;
}

void terminal_close() {}

void terminal_show(const ScreenModel& screen, uint32_t)
{
    shown = &screen;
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
