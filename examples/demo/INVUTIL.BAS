' INVUTIL.BAS - stock calculations
Option Explicit

Function FindItem (Code As String) As Integer
    Dim I As Integer
    FindItem = 0
    For I = 1 To ItemCount
        If Trim$(Items(I).Code) = UCase$(Trim$(Code)) Then
            FindItem = I
            Exit Function
        End If
    Next I
End Function

Function StockValue () As Currency
    Dim I As Integer, Total As Currency
    For I = 1 To ItemCount
        Total = Total + Items(I).OnHand * Items(I).UnitPrice
    Next I
    StockValue = Total
End Function

Function StockStatus (Index As Integer) As String
    ' The grid shows "LOW" for anything at or below its reorder level
    Select Case Items(Index).OnHand
        Case Is <= 0
            StockStatus = "OUT"
        Case Is <= Items(Index).ReorderLevel
            StockStatus = "LOW"
        Case Else
            StockStatus = "OK"
    End Select
End Function

Sub AdjustStock (Index As Integer, Quantity As Integer, Receiving As Integer)
    If Index < 1 Or Index > ItemCount Then Exit Sub
    If Receiving Then
        Items(Index).OnHand = Items(Index).OnHand + Quantity
    Else
        Items(Index).OnHand = Items(Index).OnHand - Quantity
    End If
    DataChanged = True
End Sub

Function ReorderQuantity (Index As Integer, BatchSize As Integer, MinimumOrder As Integer, MaximumStock As Integer) As Integer
    Dim Needed As Integer
    Needed = Items(Index).ReorderLevel * 2 - Items(Index).OnHand
    If Needed < MinimumOrder Then Needed = MinimumOrder
    If BatchSize > 0 Then Needed = ((Needed + BatchSize - 1) \ BatchSize) * BatchSize
    If Items(Index).OnHand + Needed > MaximumStock Then Needed = MaximumStock - Items(Index).OnHand
    ReorderQuantity = Needed
End Function

Function FormatMoney (Amount As Currency) As String
    FormatMoney = Format$(Amount, "#,##0.00")
End Function
