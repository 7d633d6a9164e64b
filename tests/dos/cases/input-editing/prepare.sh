# config.qdr with the sysop name "The Sysop" stored at offset 172 of record 1.
python3 - <<'PY'
field = bytes([167, 207, 201, 63, 165, 241, 229, 221, 223]) + b" " * 23
open("CONFIG.QDR", "wb").write(b"\0" * 172 + field)
PY
