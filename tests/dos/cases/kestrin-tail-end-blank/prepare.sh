# Tails that end in blanks, written here where no editor trims them:
# 1. what a DOS shell passes for "KESTRIN C:\BBS\ < IN.TXT", the blank
#    before the redirection kept (DOSBox's own file calls drop a blank in a
#    name, so this one alone cannot tell the rules apart);
# 2. a prefix followed by 80 blanks, which kept would make a bad file name;
# 3. the tail rule as the DOS platform reads a tail that DOS passed.
printf ' C:\\BBS\\ ' > TAIL1.TXT
printf ' C:\\BBS\\X%80s' '' > TAIL2.TXT
printf ' SEEN.TXT tail c:\\bbs\\  ' > TAIL3.TXT
