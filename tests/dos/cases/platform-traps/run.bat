D:\DOSCHECK DIV.TXT divide
if errorlevel 1 echo nonzero> DIVEL.TXT
D:\DOSCHECK OVF.TXT overflow
if errorlevel 1 echo nonzero> OVFEL.TXT
D:\DOSCHECK DIV2.TXT divide
