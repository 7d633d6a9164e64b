# Two 360 KB FAT floppy images: a full host folder loses data without a
# word, a full FAT disk reports the short count.
mkfs.fat -C FD.IMG 360 > /dev/null
mkfs.fat -C FD2.IMG 360 > /dev/null
