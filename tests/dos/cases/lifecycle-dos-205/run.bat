ver set 2 5
KESTRIN C:\BBS\ < IN.TXT
D:\SCRDUMP SCREEN.DMP
ver set 2 9
KESTRIN C:\BBS\ < IN.TXT > OUT.TXT
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
