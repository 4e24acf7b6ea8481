// The pause between the making of a TCP link and its opening, as a test program has it: none. Linked into a test
// program, this file defines the pause for that whole program; the stand-in host needs no time to settle.
#include "qtx2gui/qtxcomm/QTXMngr.h"

void QTXMngr::pauseBeforeConnect() {}
