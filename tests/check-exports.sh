#!/bin/sh
# check-exports.sh TOOL LIBRARY SYMBOL...: the library's export table holds exactly SYMBOL...
tool=$1; lib=$2; shift 2
case "$lib" in
  *.dll|*.rll|*.fll) got=$("$tool" -p "$lib" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NR>1 && NF {print $NF}' | sort | tr '\n' ' ') ;;
  *) got=$("$tool" -D --defined-only "$lib" | awk '{print $NF}' | sort | tr '\n' ' ') ;;
esac
want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
if [ "$got" = "$want" ]; then echo "exports OK: $got"; exit 0; fi
echo "$lib: exports [$got], expected exactly [$want]"
exit 1
