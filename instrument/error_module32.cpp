/*
 * Builds the source text of a Visual Basic error handler module as one string, from a fixed table
 * of lines whose procedure body takes the caller's indentation.
 */
#include "instrument/error_module32.h"

namespace lumetra {

std::string ErrorModuleText32(const std::string& i) {
  // The Sub header is two adjacent literals with no comma between them, so they form one line; a
  // comma there would split the header. Statements inside an If take the indentation twice: with
  // four blanks they start after eight, while Option Explicit keeps its own three.
  const std::string lines[] = {
      "   Option Explicit",
      "   DefInt A-Z",
      "Sub LMTErrorHandler (FormName As String, ProcedureName As String, ErrorMsg As String, "
      "ErrorNumber As Long, ErrorLine As Long)",
      i + "'This a sample of a global error handler.",
      i + "'You can use this sample or write your own.",
      i + "'Set the Const 'Program Name' to your program name.",
      i + "'You can terminate the program here or you can remove",
      i + "'the Close and End statements and allow the program \"",
      i + "'to return to the procedure where the error occured.",
      " ",
      i + "Dim Msg As String",
      i + "Dim Source As String",
      i + "Const IconStop = 16",
      i + "Const ProgramName = \"Program Name\"",
      " ",
      i + "Source = Err.Source",
      i + "Msg = \"Error \" & Format$(ErrorNumber) & \" In \"& FormName &\"(\" & ProcedureName & "
          "\")\" & Chr$(13) & Chr$(10)",
      i + "Msg = Msg & Error$",
      i + "If ErrorLine <> 0 Then",
      i + i + "Msg = Msg & \" In Line \"& Format$(ErrorLine)",
      i + "End If",
      i + "Msg = Msg & \".\"",
      i + "If Len(Source) <> 0 Then",
      i + i + "Msg = Msg & Chr$(13) & Chr$(10) & \"Source: \" & Source",
      i + "End If",
      i + "MsgBox Msg, IconStop, ProgramName",
      i + "Close",
      " ",
      i + "End",
      "End Sub",
  };
  // The last line gets its CR LF too, so the text ends with a line break.
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace lumetra
