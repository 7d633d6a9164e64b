KESTRIN C:\BBS\ < IN.TXT > OUT.TXT
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
