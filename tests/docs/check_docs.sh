#!/bin/sh
# Checks that what README.md, CONTRIBUTING.md and doc/*.md show runs as
# shown. Every fenced block whose language is scilab, c, cpp, cmake or sh
# must be one of:
#   ```scilab runnable      run in scilab-cli with the toolbox loaded
#                           (/path/to/tamri stands for the source tree)
#   ```scilab session       typed at scilab-cli's prompt, line by line (so
#                           a pause reads the lines after it, and an abort
#                           returns to the prompt); it must reach its end
#                           with no error
#   ```LANG from FILE       an excerpt, line for line (indentation aside),
#                           of FILE in the source tree: a file that other
#                           tests build and run
#   ```sh                   commands: `make ...` lines are checked with
#                           make -n, `ctest ...` lines must select at least
#                           one test (`build` stands for this build); other
#                           commands belong in a ```sh runnable block
#   ```sh runnable          run as one script from the source tree, with
#                           `build` standing for this build and DIR for a
#                           scratch prefix
#   ```octave runnable      run in octave-cli with the tamri package loaded
#                           (installed from the build's Octave package into
#                           a scratch place of its own)
# A block ```text output holds lines that the Scilab or Octave example before it
# prints, and ```text output of make demo lines that the demo prints
# ("..." stands for lines left out).
# Other ```text blocks (figures, console output) are not checked. Links to
# files of the tree must point at files that exist.
#   check_docs.sh <source-root> <build-dir> <scilab-cli> <module> [<octave package>]
set -u
[ $# -ge 4 ] || { echo "usage: $0 root build scilab-cli module [octave-package]" >&2; exit 2; }
root=$1; bin=$2; scilab=$3; module=$4; octave_package=${5:-}
scratch=$(mktemp -d)
# A home of its own: Scilab's state there (SCIHOME) is no other test's.
mkdir -p "$scratch/home"
export HOME="$scratch/home"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cd "$root" || exit 1
docs=$(ls README.md CONTRIBUTING.md doc/*.md 2>/dev/null)

# Split the fenced blocks into scratch/NNNN.body, one line per block in
# scratch/blocks: number, where, language, the rest of the info string.
awk -v out="$scratch" '
    FNR == 1 { inblock = 0 }
    /^```/ && !inblock {
        inblock = 1; n++; info = substr($0, 4); lang = info; rest = ""
        sub(/[ \t].*/, "", lang)
        if (index(info, " ")) { rest = substr(info, index(info, " ") + 1) }
        body = sprintf("%s/%04d.body", out, n)
        printf "" > body
        printf "%04d\t%s:%d\t%s\t%s\n", n, FILENAME, FNR, lang, rest > (out "/blocks")
        next
    }
    /^```[ \t]*$/ && inblock { inblock = 0; close(body); next }
    inblock { print > body }
' $docs
[ -f "$scratch/blocks" ] || { echo "no code blocks found"; exit 1; }

# Is every line of $1 a contiguous run of lines of $2, leading and
# trailing blanks aside?
is_excerpt() {
    awk 'function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
         NR == FNR { want[++nw] = trim($0); next }
         { have[++nh] = trim($0) }
         END {
             for (i = 1; i + nw - 1 <= nh; i++) {
                 for (j = 1; j <= nw && have[i + j - 1] == want[j]; j++) {}
                 if (j > nw) exit 0
             }
             exit 1
         }' "$1" "$2"
}

demo_output=""
last_output=""
# Is every line of the block $2 (trailing blanks and "..." aside) a line
# of the output $3?
check_printed() {  # where block output what
    sed 's/[[:space:]]*$//' "$3" >"$scratch/printed"
    while IFS= read -r line; do
        line=$(echo "$line" | sed 's/[[:space:]]*$//')
        case $line in ""|...) continue ;; esac
        grep -qxF -- "$line" "$scratch/printed" || fail "$1: $4 does not print '$line'"
    done <"$2"
}
check_command() {  # where command
    where=$1; cmd=$2
    first=$(echo "$cmd" | sed -E 's/^([A-Za-z_][A-Za-z_0-9]*=[^ ]* +)*//; s/ .*//')
    case $first in
    make)
        dry=$(echo "$cmd" | sed -E 's/(^| )make( |$)/\1make -n\2/')
        if ! sh -c "$dry" >"$scratch/out" 2>&1 </dev/null; then
            cat "$scratch/out"; fail "$where: '$cmd' (make -n)"
        fi ;;
    ctest)
        listed=$(echo "$cmd" | sed -E "$in_build")
        if ! sh -c "$listed -N" >"$scratch/out" 2>&1 </dev/null ||
           ! grep -Eq 'Total Tests: [1-9]' "$scratch/out"; then
            cat "$scratch/out"; fail "$where: '$cmd' selects no test"
        fi ;;
    *)
        fail "$where: '$cmd' is not checked: mark the block \`\`\`sh runnable" ;;
    esac
}
# The lines of a session as a person types them: after `resume` or
# `abort` at a pause, the next line comes once the prompt is back. Typed
# ahead, Scilab 2024.1 runs the line after an abort late or not at all.
type_lines() {  # file
    while IFS= read -r line; do
        printf '%s\n' "$line"
        case $(echo "$line" | sed 's/[[:space:]]*$//') in
        resume|abort) sleep 1 ;;
        esac
    done <"$1"
}
# `build` as a path of its own means this build.
in_build='s#(^|[[:space:]=])build([/[:space:]]|$)#\1'"$bin"'\2#g'

while IFS="	" read -r n where lang rest; do
    body="$scratch/$n.body"
    case "$lang:$rest" in
    scilab:runnable)
        sed "s#/path/to/tamri#$root#g" "$body" >"$scratch/$n.sce"
        last_output="$scratch/$n.out"
        if ! sh "$root/tests/scilab/run_tst.sh" "$scilab" "$root" "$module" \
                "$scratch/$n.sce" >"$last_output" 2>&1 </dev/null; then
            cat "$last_output"; fail "$where: the Scilab example"
        fi ;;
    scilab:session)
        # What follows the block's lines reports whether the session got
        # there and whether an error was raised on the way.
        { sed "s#/path/to/tamri#$root#g" "$body"
          printf '%s\n' 'if size(lasterror(%f), "*") > 0 then mprintf("\nSESSION ERROR\n"); end' \
                        'mprintf("\nSESSION ENDED\n");' 'quit' ; } >"$scratch/$n.typed"
        last_output="$scratch/$n.out"
        type_lines "$scratch/$n.typed" | TAMRI_SCILAB_LIB="$module" \
            "$scilab" -nwni -nb >"$last_output" 2>&1
        if ! grep -qx 'SESSION ENDED' "$last_output" || grep -qx 'SESSION ERROR' "$last_output"; then
            cat "$last_output"; fail "$where: the Scilab session"
        fi ;;
    octave:runnable)
        last_output="$scratch/$n.out"
        octave=$(command -v octave-cli)
        if [ -z "$octave_package" ] || [ -z "$octave" ]; then
            fail "$where: no Octave package or octave-cli to run the example"
            continue
        fi
        if [ ! -d "$scratch/octave" ]; then
            sh "$root/tests/octave/octave_pkg.sh" "$octave" "$scratch/octave" install \
                "$octave_package" >"$scratch/octave-install.log" 2>&1 ||
                { cat "$scratch/octave-install.log"; fail "$where: pkg install"; continue; }
        fi
        cp "$body" "$scratch/$n.m"
        if ! sh "$root/tests/octave/octave_pkg.sh" "$octave" "$scratch/octave" run \
                "$scratch/$n.m" >"$last_output" 2>&1 </dev/null; then
            cat "$last_output"; fail "$where: the Octave example"
        fi ;;
    *:from\ *)
        file=${rest#from }
        if [ ! -f "$root/$file" ]; then fail "$where: no file $file"
        elif ! is_excerpt "$body" "$root/$file"; then fail "$where: not an excerpt of $file"
        fi ;;
    sh:runnable)
        mkdir -p "$scratch/prefix"
        sed -E "$in_build; s#DIR#$scratch/prefix#g" "$body" >"$scratch/$n.sh"
        if ! sh -ex "$scratch/$n.sh" >"$scratch/out" 2>&1 </dev/null; then
            cat "$scratch/out"; fail "$where: the commands"
        fi ;;
    sh:*)
        # Join continued lines, drop comments and blank lines.
        sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$body" | sed -E 's/(^|[[:space:]])#.*$//' |
            grep -v '^[[:space:]]*$' >"$scratch/$n.cmds"
        while IFS= read -r cmd; do
            check_command "$where" "$cmd"
        done <"$scratch/$n.cmds" ;;
    "text:output of make demo")
        if [ -z "$demo_output" ]; then
            demo_output="$scratch/demo.out"
            sh "$root/scripts/demo.sh" "$bin" >"$demo_output" 2>&1 </dev/null || fail "$where: make demo"
        fi
        check_printed "$where" "$body" "$demo_output" "make demo" ;;
    text:output)
        if [ -z "$last_output" ]; then fail "$where: no example before this output"
        else check_printed "$where" "$body" "$last_output" "the example"
        fi ;;
    text:*|:*|console:*|markdown:*) ;;
    *) fail "$where: a \`\`\`$lang block that nothing checks (see tests/docs/check_docs.sh)" ;;
    esac
done <"$scratch/blocks"

# Links to files of the tree, outside code.
for doc in $docs; do
    dir=$(dirname "$doc")
    awk '/^```/ { code = !code; next }
         !code { gsub(/`[^`]*`/, ""); print }' "$doc" |
        grep -o '](\([^)#]*\)' | sed 's/^](//' | grep -v '^[a-z]*:' | grep -v '^$' |
        while IFS= read -r target; do
            [ -e "$dir/$target" ] || echo "FAILED: $doc links to $target, which does not exist"
        done
done >"$scratch/links"
if [ -s "$scratch/links" ]; then cat "$scratch/links"; failures=$((failures + 1)); fi

count=$(wc -l <"$scratch/blocks")
echo "$count code blocks checked, $failures failures"
[ "$failures" -eq 0 ]
