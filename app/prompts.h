// What the test screens share beyond the console itself.
#pragma once

// "Press a key to continue ......" at column 24, row 25, then one key press,
// all of it, ignored.
void wait_for_any_key();
