// Texts of the protocol's result codes.
#pragma once

// The text shown for a result code: codes 27 and 28 have an empty text, every code without an
// entry of its own (29 to 31, above 33, negative) gets the text of code 0.
const char* mcErrorText(int code);
