D:\VMODE 1112
echo line 1 of the screen before the run
echo line 2 of the screen before the run
echo line 3 of the screen before the run
echo line 4 of the screen before the run
echo line 5 of the screen before the run
echo line 6 of the screen before the run
echo line 7 of the screen before the run
echo line 8 of the screen before the run
echo line 9 of the screen before the run
echo line 10 of the screen before the run
echo line 11 of the screen before the run
echo line 12 of the screen before the run
echo line 13 of the screen before the run
echo line 14 of the screen before the run
echo line 15 of the screen before the run
echo line 16 of the screen before the run
echo line 17 of the screen before the run
echo line 18 of the screen before the run
echo line 19 of the screen before the run
echo line 20 of the screen before the run
echo line 21 of the screen before the run
echo line 22 of the screen before the run
echo line 23 of the screen before the run
echo line 24 of the screen before the run
echo line 25 of the screen before the run
echo line 26 of the screen before the run
echo line 27 of the screen before the run
echo line 28 of the screen before the run
echo line 29 of the screen before the run
echo line 30 of the screen before the run
echo line 31 of the screen before the run
echo line 32 of the screen before the run
echo line 33 of the screen before the run
echo line 34 of the screen before the run
echo line 35 of the screen before the run
echo line 36 of the screen before the run
echo line 37 of the screen before the run
echo line 38 of the screen before the run
echo line 39 of the screen before the run
echo line 40 of the screen before the run
echo line 41 of the screen before the run
echo line 42 of the screen before the run
echo line 43 of the screen before the run
echo line 44 of the screen before the run
echo line 45 of the screen before the run
echo line 46 of the screen before the run
echo line 47 of the screen before the run
echo line 48 of the screen before the run
echo line 49 of the screen before the run
echo line 50 of the screen before the run
D:\KEYS KEYS.TXT D:\KESTRIN.COM C:\BBS\
if errorlevel 1 echo nonzero>> STATUS.TXT
if not errorlevel 1 echo zero>> STATUS.TXT
D:\SCRDUMP SCREEN.DMP
