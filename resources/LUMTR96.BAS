' LUMTR96.BAS - the Lumetra 96 trace module.
'
' Lumetra adds this module to a traced project and adapts the copy there:
' the entry procedure VBProcedureTrace receives one label and one value
' parameter per passed-variable slot (Visual Basic 3 projects), the field
' statements below are rebuilt from the project's column table, the passed
' variables are appended after the marker line, and the sync code is stamped.
' Edit the master in Lumetra's directory, never the project's copy.
'
' Every trace point puts one record of 600 characters at the end of
' LUMTR96.DAT in the project directory:
'   record 1 only: "/*" + the date and time the run started + ","
'   field pairs:   name + "," + value + ","   (one per recorded column)
'   terminator:    "\,\,"
'   resources:     free GDI % + "," + free USER % + "," + free heap bytes + ","
'                  + drive letter + free disk bytes + "," + forms loaded + ","
'   procedure:     two blanks per open call below this one, the procedure
'                  label, then each passed variable as a double quote, its
'                  label and its value.
'
' The arithmetic, in milliseconds of the multimedia timer:
'   LineNumber       the record's own number in LUMTR96.DAT.
'   PreviousLine(I)  the LineNumber of procedure I's previous trace point
'                    (0 for its first).
'   EntryCount(I)    calls of procedure I so far; ExitCount(I) its exits.
'   ElapsedTime      0 on entry; on exit the time since the matching entry,
'                    so the ElapsedTime values of a procedure add up to the
'                    total time spent in it (calls it made included).
'   CumlativeTime    that sum so far for procedure I.
'   TotalTime        time since the run's first trace point.
'   Percent          CumlativeTime as a whole percentage of TotalTime.
' The time spent in this module is taken out of every open call and out of
' the run, so tracing does not inflate the figures it reports.
Option Explicit

' Declares are global in Visual Basic 3: under the DLLs' own names they would
' clash with a project that declares the same functions ("Duplicate
' definition"), so they carry this module's prefix and name the entry by Alias.
Declare Function LMT_timeGetTime Lib "MMSYSTEM.DLL" Alias "timeGetTime" () As Long
Declare Function LMT_GetFreeSystemResources Lib "User" Alias "GetFreeSystemResources" (ByVal fuSysResource As Integer) As Integer
Declare Function LMT_GetFreeSpace Lib "Kernel" Alias "GetFreeSpace" (ByVal wFlags As Integer) As Long
Declare Function LMT_DiskSpaceFree Lib "SETUPKIT.DLL" Alias "DiskSpaceFree" () As Long

Const TraceRecordLength = 600
Const GDIResources = 1
Const USERResources = 2
' Nesting shown in the procedure part stops deepening here.
Const MaxIndent = 20
' Tables grow by this many entries at a time.
Const GrowBy = 64

' The run: set up at the first trace point.
Dim TraceStarted As Integer
Dim RunStartTime As Long
Dim RunStartStamp As String
Dim TraceFileName As String

' One slot per procedure seen, found by its label.
Dim SlotCount As Integer
Dim SlotCapacity As Integer
Dim ProcLabels() As String
Dim PreviousLine() As Long
Dim EntryCount() As Long
Dim ExitCount() As Long
Dim SlotTime() As Long

' The calls entered and not yet left: their slots and entry times.
Dim StackDepth As Integer
Dim StackCapacity As Integer
Dim StackSlot() As Integer
Dim StackStart() As Long

' The values the field statements record.
Dim LineNumber As Long
Dim ElapsedTime As Long
Dim CumlativeTime As Long
Dim Percent As Integer
Dim TotalTime As Long
Dim ProcedureName As String

Sub VBProcedureTrace (TraceKind As Integer, TraceLabel As String)
   ' TraceKind: 1 = the procedure was entered, 2 = it is being left.
   ' The time this module was generated; Lumetra keeps the same text with
   ' the project's column table.
   Const ThisProgramsSyncCode = ""
   Dim I As Integer
   Dim J As Integer
   Dim Indent As Integer
   Dim FileNo As Integer
   Dim TimeNow As Long
   Dim Overhead As Long
   Dim GDIFree As Integer
   Dim USERFree As Integer
   Dim HeapFree As Long
   Dim DriveLetter As String
   Dim DiskFree As Long
   Dim FormsLoaded As Integer
   Dim OutRecord As String
   Dim TraceGridVariable As String
   Dim TraceRecord As String * 600

   On Error GoTo TraceStepFailed
   TimeNow = LMT_timeGetTime()
   If Not TraceStarted Then
      TraceStarted = True
      RunStartTime = TimeNow
      RunStartStamp = Format$(Now)
      TraceFileName = App.Path
      If Right$(TraceFileName, 1) <> "\" Then TraceFileName = TraceFileName & "\"
      TraceFileName = TraceFileName & "LUMTR96.DAT"
   End If

   ' The procedure's slot.
   I = 0
   For J = 1 To SlotCount
      If ProcLabels(J) = TraceLabel Then
         I = J
         Exit For
      End If
   Next J
   If I = 0 Then
      If SlotCount >= SlotCapacity Then
         SlotCapacity = SlotCapacity + GrowBy
         ReDim Preserve ProcLabels(1 To SlotCapacity)
         ReDim Preserve PreviousLine(1 To SlotCapacity)
         ReDim Preserve EntryCount(1 To SlotCapacity)
         ReDim Preserve ExitCount(1 To SlotCapacity)
         ReDim Preserve SlotTime(1 To SlotCapacity)
      End If
      SlotCount = SlotCount + 1
      I = SlotCount
      ProcLabels(I) = TraceLabel
   End If

   ' Counts and times.
   ElapsedTime = 0
   If TraceKind = 1 Then
      EntryCount(I) = EntryCount(I) + 1
      Indent = StackDepth
      If StackDepth >= StackCapacity Then
         StackCapacity = StackCapacity + GrowBy
         ReDim Preserve StackSlot(1 To StackCapacity)
         ReDim Preserve StackStart(1 To StackCapacity)
      End If
      StackDepth = StackDepth + 1
      StackSlot(StackDepth) = I
      StackStart(StackDepth) = TimeNow
   Else
      ExitCount(I) = ExitCount(I) + 1
      ' The innermost open call of this procedure. Calls opened after it that
      ' never reported their exit (left by a run-time error) close with it.
      For J = StackDepth To 1 Step -1
         If StackSlot(J) = I Then
            ElapsedTime = TimeNow - StackStart(J)
            StackDepth = J - 1
            Exit For
         End If
      Next J
      Indent = StackDepth
      SlotTime(I) = SlotTime(I) + ElapsedTime
   End If
   CumlativeTime = SlotTime(I)
   TotalTime = TimeNow - RunStartTime
   Percent = 0
   If TotalTime > 0 Then Percent = Int(CumlativeTime * 100# / TotalTime)
   If Percent > 100 Then Percent = 100
   ProcedureName = TraceLabel

   ' The resource readings; one that fails reads 0.
   GDIFree = LMT_GetFreeSystemResources(GDIResources)
   USERFree = LMT_GetFreeSystemResources(USERResources)
   HeapFree = LMT_GetFreeSpace(0)
   DriveLetter = Left$(CurDir$, 1)
   DiskFree = LMT_DiskSpaceFree()
   FormsLoaded = Forms.Count

   FileNo = FreeFile
   Open TraceFileName For Random Access Read Write Shared As #FileNo Len = TraceRecordLength
   LineNumber = LOF(FileNo) \ TraceRecordLength + 1

   OutRecord = ""
   If LineNumber = 1 Then OutRecord = "/*" & RunStartStamp & ","
   TraceGridVariable = "LineNumber"
   OutRecord = OutRecord & "LineNumber," & LineNumber & ","
   TraceGridVariable = "PreviousLine(I)"
   OutRecord = OutRecord & "PreviousLine(I)," & PreviousLine(I) & ","
   TraceGridVariable = "ElapsedTime"
   OutRecord = OutRecord & "ElapsedTime," & ElapsedTime & ","
   TraceGridVariable = "CumlativeTime"
   OutRecord = OutRecord & "CumlativeTime," & CumlativeTime & ","
   TraceGridVariable = "Percent"
   OutRecord = OutRecord & "Percent," & Percent & ","
   TraceGridVariable = "TotalTime"
   OutRecord = OutRecord & "TotalTime," & TotalTime & ","
   TraceGridVariable = "EntryCount(I)"
   OutRecord = OutRecord & "EntryCount(I)," & EntryCount(I) & ","
   TraceGridVariable = "ExitCount(I)"
   OutRecord = OutRecord & "ExitCount(I)," & ExitCount(I) & ","
   TraceGridVariable = "ProcedureName"
   OutRecord = OutRecord & "ProcedureName," & ProcedureName & ","
   OutRecord = OutRecord & "\,\,"
   ' The resource part and the procedure part.
   TraceGridVariable = ""
   OutRecord = OutRecord & GDIFree & "," & USERFree & "," & HeapFree & ","
   OutRecord = OutRecord & DriveLetter & DiskFree & "," & FormsLoaded & ","
   If Indent > MaxIndent Then Indent = MaxIndent
   OutRecord = OutRecord & Space$(2 * Indent) & TraceLabel
   '--APPEND PASSED VARIABLES TO RECORD
   TraceRecord = OutRecord
   Put #FileNo, LineNumber, TraceRecord
   Close #FileNo
   PreviousLine(I) = LineNumber

   Overhead = LMT_timeGetTime() - TimeNow
   For J = 1 To StackDepth
      StackStart(J) = StackStart(J) + Overhead
   Next J
   RunStartTime = RunStartTime + Overhead
   Exit Sub

TraceStepFailed:
   ' A column that cannot be read (an array index out of range, say) is
   ' recorded with an empty value; any other failure costs only that step.
   ' The traced program itself never stops for its trace.
   If Len(TraceGridVariable) Then OutRecord = OutRecord & TraceGridVariable & ",,"
   TraceGridVariable = ""
   Resume Next
End Sub
