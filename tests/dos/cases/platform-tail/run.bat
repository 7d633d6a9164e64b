D:\DOSCHECK TAIL.TXT tail  c:\bbs\x
