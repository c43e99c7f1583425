' INVGLOB.BAS - shared data of the inventory demo
Option Explicit

Global Const MAX_ITEMS = 200
Global Const APP_NAME = "Inventory Demo"
Global Const DATA_FILE = "INVENTRY.DAT"

Type StockItem
    Code As String * 6
    Description As String * 30
    OnHand As Integer
    ReorderLevel As Integer
    UnitPrice As Currency
End Type

Global Items(1 To MAX_ITEMS) As StockItem
Global ItemCount As Integer
Global CurrentItem As Integer
Global DataChanged As Integer

Declare Sub MessageBeep Lib "User" (ByVal wType As Integer)

Sub LoadInventory (FileName As String)
    Dim F As Integer
    ItemCount = 0
    If Dir$(FileName) = "" Then Exit Sub
    F = FreeFile
    Open FileName For Input As #F
    Do While Not EOF(F) And ItemCount < MAX_ITEMS
        ItemCount = ItemCount + 1
        Input #F, Items(ItemCount).Code, Items(ItemCount).Description
        Input #F, Items(ItemCount).OnHand, Items(ItemCount).ReorderLevel, Items(ItemCount).UnitPrice
    Loop
    Close #F
    DataChanged = False
End Sub

Sub SaveInventory (FileName As String)
    Dim F As Integer, I As Integer
    F = FreeFile
    Open FileName For Output As #F
    For I = 1 To ItemCount
        Write #F, Trim$(Items(I).Code), Trim$(Items(I).Description), Items(I).OnHand, Items(I).ReorderLevel, Items(I).UnitPrice
    Next I
    Close #F
    DataChanged = False
End Sub
