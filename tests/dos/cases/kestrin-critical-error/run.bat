D:\CRIT24 3C:1:02:38:0:15 D:\KESTRIN.COM C:\BBS\ < IN.TXT > OUT.TXT
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
copy CRIT24.LOG FAIL.LOG
D:\CRIT24 3C:1:02:00:0:15 D:\KESTRIN.COM C:\BBS\ < IN.TXT > OUT2.TXT
if errorlevel 1 echo nonzero>> STATUS2.TXT
if not errorlevel 1 echo zero>> STATUS2.TXT
copy CRIT24.LOG UNWOUND.LOG
