# Sourced by the scripts that start Scilab for a test. Scilab keeps state
# of its own under HOME (SCIHOME: among others the compiler set-up that
# ilib_for_link makes on first use, which sessions started at the same
# moment would read half-written), so every test gets a home of its own:
# sets work, a scratch folder removed at exit, and HOME=$work/home.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
