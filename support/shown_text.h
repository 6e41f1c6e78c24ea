// Text from outside the program (an argument, a file name) as a message may
// show it: the control codes, which a terminal would obey (ESC clearing the
// screen, an OSC string setting the window's title), written as \xNN.
#pragma once

#include <string>
#include <string_view>

// `text` with every control byte (0x00-0x1F, 0x7F), every C1 control
// (U+0080-U+009F, in UTF-8 or as a byte of its own) and every byte that
// begins no valid UTF-8 character shown as "\x" and two lower-case hex
// digits; other characters, UTF-8 ones too, as they are.
std::string shown_text(std::string_view text);
