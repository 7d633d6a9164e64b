D:\VMODE 1112
D:\KEYS KEYS.TXT D:\KESTRIN.COM C:\BBS\
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
D:\SCRDUMP SCREEN.DMP
