#!/usr/bin/env bash
# scripts/demo.sh as a user runs it from another folder, with the package
# tools and cmake replaced by stand-ins on PATH (a real first run installs
# packages and builds for minutes). The stand-in cmake "builds" a levelhost
# that prints the folder it runs in and its arguments.
#
#   demo_script_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/caller/mydata" "$work/state"

cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
# Installed once the stand-in apt-get has run.
[ -f "$STUB_STATE/installed" ] && echo "install ok installed"
exit 0
STUB
cat > "$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
if [ "$1" = "install" ]; then echo "$*" >> "$STUB_STATE/apt-install"; touch "$STUB_STATE/installed"; fi
exit 0
STUB
cat > "$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
cat > "$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
if [ "$1" = "--build" ]; then
  echo "$*" >> "$STUB_STATE/builds"
  mkdir -p "$2/refhost"
  printf '#!/usr/bin/env bash\necho "cwd=$(pwd)"\necho "args=$*"\n' > "$2/refhost/levelhost"
  chmod +x "$2/refhost/levelhost"
else
  while [ $# -gt 0 ]; do [ "$1" = "-B" ] && { mkdir -p "$2"; touch "$2/CMakeCache.txt"; }; shift; done
fi
STUB
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" STUB_STATE="$work/state" BUILD_DIR="$work/build"

failures=0
expect() {  # expect WHAT TEXT FILE: FILE holds TEXT
  if ! grep -qF -- "$2" "$3"; then
    echo "FAIL $1: expected '$2' in:"; cat "$3"; failures=$((failures + 1))
  fi
}
expect_not() {
  if grep -qF -- "$2" "$3"; then
    echo "FAIL $1: did not expect '$2' in:"; cat "$3"; failures=$((failures + 1))
  fi
}

# First run, from the caller's folder: one line for each step with work to do,
# and the arguments reach levelhost unchanged, run in the caller's folder.
cd "$work/caller"
"$source_dir/scripts/demo.sh" check --resources mydata/ > "$work/out1" 2> "$work/err1"
expect "first run installs" "install-deps: installing" "$work/err1"
expect "first run configures" "demo: configuring a Release build in $work/build" "$work/err1"
expect "first run builds" "demo: building the module and levelhost" "$work/err1"
expect "levelhost runs in the caller's folder" "cwd=$work/caller" "$work/out1"
expect "arguments pass unchanged" "args=check --resources mydata/" "$work/out1"

# Only what the demo needs: the library's and levelhost's packages and targets.
expect "demo packages" "liblua5.4-dev" "$work/state/apt-install"
for test_only in libgtest-dev libbenchmark-dev valgrind; do
  expect_not "no test packages" "$test_only" "$work/state/apt-install"
done
expect "demo targets only" "--target levelhost LevelModule" "$work/state/builds"

# Second run: nothing to announce.
"$source_dir/scripts/demo.sh" my.lua > "$work/out2" 2> "$work/err2"
if [ -s "$work/err2" ]; then echo "FAIL second run is quiet:"; cat "$work/err2"; failures=$((failures + 1)); fi
expect "scenario argument" "args=my.lua" "$work/out2"
expect "scenario from the caller's folder" "cwd=$work/caller" "$work/out2"

echo "demo.sh: $failures failed"
[ "$failures" -eq 0 ]
