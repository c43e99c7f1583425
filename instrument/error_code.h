// Error traps for every procedure that has no error handling of its own, calling
// the project-wide handler LMTErrorHandler of the generated module LUMERR96.BAS.
// AddErrorCode and ReMoveErrorCode are declared in instrument/operations.h.
#pragma once

#include <cstdint>
#include <string>

#include "instrument/operations.h"

namespace lumetra {

inline constexpr const char* kErrorModuleFileName = "LUMERR96.BAS";

// AddErrorCode with the label numbers drawn from a generator started from seed
// (AddErrorCode starts it from the clock), so that a run can be repeated.
OperationResult AddErrorCodeSeeded(Session& session, EngineHost& host, uint32_t seed);

// "LMT_ErrorLabel" followed by Int(99999999 * r + 10000000), r in [0, 1).
std::string ErrorLabel(double r);

// The whole text of LUMERR96.BAS, its body indented by indentation, CR LF line ends.
std::string ErrorModuleText(const std::string& indentation);

// True when the file is a LUMERR96.BAS as Lumetra writes it, for any indentation
// and with or without Lumetra line numbers.
// One the programmer has changed is his own and is neither replaced nor deleted.
bool IsGeneratedErrorModule(const std::string& bytes);

}  // namespace lumetra
