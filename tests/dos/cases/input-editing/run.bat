D:\KEYS K.TXT D:\KESTRIN.COM
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
D:\SCRDUMP SCREEN.DMP
