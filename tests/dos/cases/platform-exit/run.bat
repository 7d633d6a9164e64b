D:\DOSCHECK E.TXT exit 7
if errorlevel 7 echo 7> EL7.TXT
if errorlevel 8 echo 8> EL8.TXT
D:\DOSCHECK E1.TXT exit1
if errorlevel 1 echo 1> EL1.TXT
