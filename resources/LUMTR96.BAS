Attribute VB_Name = "LUMETRA"
