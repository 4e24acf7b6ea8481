// The client's identity as the program announces it at log-in, for the tests that log in to the
// stand-in host.
#pragma once

#include <cstring>

#include "marncomm/client/MCIdentityObj.h"

inline MCT_Identity guiIdentity()
{
    MCT_Identity id{};
    id.idWord1 = 1;
    id.idWord2 = 1;
    std::strcpy(id.name, "QTX2 GUI");
    id.versionMajor = 3;
    id.versionMinor = 6;
    id.build = 20210420;
    id.idPair1 = 0;
    id.idPair2 = 1;
    id.idByte7 = 2;
    return id;
}
