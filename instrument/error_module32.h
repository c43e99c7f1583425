// LUMERR96.BAS for a 32-bit project (Visual Basic 4 32-bit, 5 and 6), made beside the 16-bit one:
// the same sample handler, with the error number kept in a Long (vbObjectError and OLE errors
// overflow the Integer the 16-bit module's DefInt gives it) and the error's source (Err.Source)
// added on a line of its own after the 16-bit text.
#pragma once

#include <string>

namespace lumetra {

// The whole text of the 32-bit LUMERR96.BAS, its body indented by indentation,
// CR LF line ends.
std::string ErrorModuleText32(const std::string& indentation);

// LUMERR96.BAS for an ActiveX DLL or control project ("Type=OleDll", "Type=Control"),
// where VB does not allow End: the 32-bit handler, which shows the error and then
// raises it again (Err.Raise) for the caller instead of closing files and ending.
std::string ComponentErrorModuleText(const std::string& indentation);

}  // namespace lumetra
