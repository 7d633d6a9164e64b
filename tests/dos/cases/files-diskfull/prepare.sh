# A 1.44 MB FAT floppy image with one free 512-byte cluster left, and a
# player name long enough that the drop file needs two.
set -eu
mkfs.fat -C FD.IMG 1440 > /dev/null
free=$(mdir -i FD.IMG :: | sed -n 's/ bytes free//p' | tr -d ' ')
head -c $((free - 512)) /dev/zero > FILLER.BIN
mcopy -i FD.IMG FILLER.BIN ::FILLER.BIN
rm FILLER.BIN
left=$(mdir -i FD.IMG :: | sed -n 's/ bytes free//p' | tr -d ' ')
[ "$left" = 512 ] || { echo "the image has $left bytes free, not 512"; exit 1; }
printf '%s\r\n' "$(printf 'P%.0s' {1..200})" > NAME.TXT
