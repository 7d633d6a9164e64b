# attributes.sh DUMP: every attribute byte of the screen dump is 07h.
others=$(od -An -v -tx1 "$1" | tr -s ' ' '\n' | sed -n '/./p' | awk 'NR % 2 == 0 && $1 != "07"' | sort | uniq -c)
if [ -n "$others" ]; then
    echo "attributes other than 07: $others"
    exit 1
fi
