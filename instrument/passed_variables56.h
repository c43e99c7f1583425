// What a VB5/6 trace call passes beside the procedure label: one "NAME=", value
// pair per parameter the trace record can show, fillers for the unused slots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra {

// Appends the pairs for header (the whole header, continuation lines joined) to
// out, then fillers ', "QRXB=", ""' up to slots pairs. Recorded: parameters of
// type Integer, Long, Single, Double, Currency, String, Variant, Boolean, Byte or
// Date, and untyped ones (Variant); an Optional Variant is passed as
// IIf(IsMissing(NAME), "(Missing)", NAME), so a missing one is shown as such and
// never read. Not recorded: ParamArray, arrays, objects and user-defined types.
// At most recorded parameters are passed; the slots after them get fillers, so that
// a call can be made short enough for VB to accept.
// Whether a parameter's name can be passed as a variable: it begins with a
// letter. A header continued onto a line of only "_" has the "parameter" "_",
// which as a call's last argument would make the call look continued.
bool IsVariableName(std::string_view name);

void AppendPassedVariables56(std::string& out, std::string_view header, int16_t nameStart,
                             int slots, int recorded = 1 << 30);

}  // namespace lumetra
