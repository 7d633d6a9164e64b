D:\EXECTAIL TAIL1.TXT D:\KESTRIN.COM < IN.TXT > OUT.TXT
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
D:\EXECTAIL TAIL2.TXT D:\KESTRIN.COM < IN.TXT > OUT2.TXT
if errorlevel 1 echo nonzero>> STATUS2.TXT
if not errorlevel 1 echo zero>> STATUS2.TXT
D:\EXECTAIL TAIL3.TXT D:\DOSCHECK.COM
