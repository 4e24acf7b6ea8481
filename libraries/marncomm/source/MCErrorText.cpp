/*
 * Turns a result code into a fixed text, by direct index for the low codes and by a switch for the
 * few above them. The returned strings are literals, so callers never free them and may keep the
 * pointer.
 */
#include "marncomm/source/MCErrorText.h"

#include "marncomm/source/MCTypes.h"

namespace {

// The position is the code: entry 0 is code 0, entry 16 is code 16. Inserting or moving a line
// shifts the text of every code after it.
const char* const k_texts[] = {
    "Unknown error - host or client did not set error code.",
    "No error. Operation completed successfully.",
    "Client not connected to host.",
    "Client connection rejected by host.",
    "Unknown message ID received.",
    "Unknown connection instance ID received.",
    "Unknown service code received.",
    "Unknown class ID received.",
    "Unknown object instance number received.",
    "Unknown class attribute or method ID.",
    "Invalid packet length.",
    "Invalid packet data received - unable to parse.",
    "Corrupted data section (i.e. invalid data integrity value).",
    "Client does not have proper access rights.",
    "Received a response for a command that was not sent.",
    "Invalid parameter value (i.e. out-of-range).",
    "Not enough room to store request data.",
    "Client protocol is not supported by the host.",
    "Fatal error occurred internal to the host or client.",
    "Not enough system memory to complete allocation command.",
    "The service code is known, but not implemented.",
    "The service code is known but not allowed.",
    "The client did not identify itself to the host.",
    "No data is available for data poll request.",
    "Interrupt out-of-synch.",
    "Operation timeout.",
    "Low-level communications failure (i.e. socket write/read error).",
};

constexpr int k_textCount = static_cast<int>(sizeof(k_texts) / sizeof(k_texts[0]));
// Catches a missing or extra entry when compiling, but not two entries in the wrong order.
static_assert(k_textCount == e_mcerrCommFailure + 1);

}  // namespace

const char* mcErrorText(int code)
{
    // The lower bound matters because code is signed; a negative one falls through to the default
    // text.
    if (code >= 0 && code < k_textCount)
        return k_texts[code];
    switch (code) {
    case e_mcerrPortAlreadyOpen:
    case e_mcerrPortOpenFailed:
        return "";
    case e_mcerrFileIO:
        return "Filesystem I/O read or write error.";
    case e_mcerrUnsupportedFeature:
        return "Unsupported feature for a specific model.";
    default:
        return k_texts[e_mcerrUnknown];
    }
}
