# Every cell in attribute 07h, as the console writes and clears them.
bash "$CASE/../console-dialogue/attributes.sh" "$RESULT/SCREEN.DMP"
