// The program that runs Windows programs: "wine" as most distributions install
// it, or "wine64" where only the 64-bit loader is installed (Debian's wine64
// package puts it in /usr/lib/wine and nothing on the PATH).
#pragma once

#include <string>

namespace lumetra {

// $LUMETRA_WINE when set; else the first of "wine", "wine64" on the PATH; else
// /usr/lib/wine/wine64 or /usr/lib/wine/wine when executable; else "wine" (whose
// start then fails as "not found").
std::string WineCommand();

}  // namespace lumetra
