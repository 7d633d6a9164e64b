D:\KEYS KEYS.TXT D:\BRKFLAG.COM D:\KESTRIN.COM C:\NODIR\
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
D:\SCRDUMP SCREEN.DMP
