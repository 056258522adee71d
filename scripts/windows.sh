# Shell functions shared by scripts/test-windows and scripts/release (source
# this file from the top of the tree).

# Configures a Windows build: build directory, toolchain file, then further
# cmake options.
windows_configure() {
    local dir=$1 toolchain=$2
    shift 2
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DHREFCHECK_WERROR=ON "$@" >/dev/null
}

# Only the system's own DLLs may be imported: nothing has to lie beside the
# program. Prints what the program imports; fails on anything else.
check_imports() { # objdump, program
    local imports
    imports=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
    echo "$2 imports: $(echo $imports)"
    if [ -z "$imports" ] || grep -qvxE 'KERNEL32\.DLL|MSVCRT\.DLL|WSOCK32\.DLL' <<<"$imports"; then
        echo "error: $2 needs a DLL that Windows does not have" >&2
        return 1
    fi
}

# True where this machine runs 32-bit programs: a kernel built without 32-bit
# support cannot start 32-bit Wine at all.
wine32_runs() {
    /usr/lib/wine/wine --version >/dev/null 2>&1
}
