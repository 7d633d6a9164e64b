set NO87=not shown on DOS 1
ver set 1 0
KESTRIN C:\BBS\ < IN.TXT > OUT.TXT
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
KESTRIN C:\BBS\ < IN.TXT
D:\SCRDUMP SCREEN.DMP
set NO87=
