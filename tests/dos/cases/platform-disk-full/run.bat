imgmount a FD.IMG -t floppy > IMG.TXT
D:\DOSCHECK C:\FULL.TXT full A:\FILL.DAT
imgmount b FD2.IMG -t floppy > IMG2.TXT
D:\DOSCHECK C:\ONCE.TXT full B:\FILL.DAT once
