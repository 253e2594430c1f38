# The import table of objdump -p's headers, "DLL NAME" a line:
#   awk -f imports.awk HEADERS
/^\tDLL Name: / { dll = $3; next }
/^$/ { dll = "" }
dll != "" && /^\t[0-9a-f]+\t +[0-9]+  / { print dll, $3 }
