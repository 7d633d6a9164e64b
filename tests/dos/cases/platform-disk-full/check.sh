# On a full FAT disk 40h writes what fits and says how much (496 of the
# last 1,000 bytes), then 0; the image holds every byte that was reported.
# (DOSBox grows the directory entry by one byte at a write that finds the
# disk full, so only the image without that write is held to its size.)
for img in FD.IMG FD2.IMG; do
    mcopy -n -i "$RESULT/$img" ::FILL.DAT "$img.dat" || exit 1
    [ "$(stat -c %s "$img.dat")" = 362496 ] || { echo "$img: $(stat -c %s "$img.dat") bytes of data"; exit 1; }
done
mdir -i "$RESULT/FD2.IMG" :: | grep -q 'FILL     DAT    362496' || { mdir -i "$RESULT/FD2.IMG" ::; exit 1; }
