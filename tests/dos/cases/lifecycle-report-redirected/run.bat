KESTRIN C:\NODIR\ < IN.TXT > OUT.TXT
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
D:\KEYS KEYS.TXT D:\KESTRIN.COM C:\NODIR\ > OUT2.TXT
if errorlevel 1 echo nonzero>> STATUS2.TXT
if not errorlevel 1 echo zero>> STATUS2.TXT
