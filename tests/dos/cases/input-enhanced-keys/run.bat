D:\KEYS KEYS.TXT D:\KESTRIN.COM C:\BBS\ > OUT.TXT
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
