KEST86 C:\BBS\ < IN.TXT > O86.TXT
if errorlevel 1 echo nonzero>> S86.TXT
if not errorlevel 1 echo zero>> S86.TXT
KEST286 C:\BBS\ < IN.TXT > O286.TXT
if errorlevel 1 echo nonzero>> S286.TXT
if not errorlevel 1 echo zero>> S286.TXT
cd NEW
KESTRIN C:\NEW\ < ..\IN.TXT > O386.TXT
cd \
