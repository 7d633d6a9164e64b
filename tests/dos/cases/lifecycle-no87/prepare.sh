# The drop file's folder (git keeps no empty folder in drive/).
mkdir -p BBS
