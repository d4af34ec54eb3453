#!/bin/sh
# Smoke run of viapath.exe under Wine: convert, info, route, matrix (through
# viapath_ext.dll), and a bad input.
# usage: smoke.sh VIAPATH_EXE DLL_DIR DATA_DIR
# VIAPATH_WINE names the Wine loader (wine for 32-bit, wine64 for 64-bit).
set -u
exe=$1 dlldir=$2 data=$3
wine=${VIAPATH_WINE:-wine}
WINEPATH=$("$wine" winepath -w "$dlldir" 2>/dev/null || echo "$dlldir")
export WINEPATH WINEDEBUG=-all
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
expect() {  # expect STATUS DESCRIPTION -- command...
    want=$1 what=$2
    shift 3
    "$@" >"$tmp/out" 2>"$tmp/err"
    got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL: $what: status $got, expected $want"; cat "$tmp/out" "$tmp/err"; failed=1
    fi
}
contains() {  # contains FILE TEXT DESCRIPTION
    if ! grep -q -- "$2" "$1"; then echo "FAIL: $3: no '$2' in:"; cat "$1"; failed=1; fi
}

cp "$data/rome99.gr" "$tmp/rome99.gr"
cd "$tmp"
expect 0 "convert rome99" -- "$wine" "$exe" convert rome99.gr rome.topo
contains out "4444 links" "convert counts the arcs"
expect 0 "info" -- "$wine" "$exe" info rome.topo --json
contains out '"records":4444' "info counts the records"
contains out '"damaged":false' "info finds no damage"
# rome99: node 1 reaches node 22 over link 4239 (first link of its tree).
expect 0 "route" -- "$wine" "$exe" route rome.topo 1 22 --json
contains out '"nodes":\[1,22\]' "route nodes"
contains out '"link_ids":\[4239\]' "route link id"
# The arguments as the Linux build reads them: --name=VALUE, -- before the
# positionals, and a usage failure (status 2) that names the option.
expect 0 "route --format=json --" -- "$wine" "$exe" route --format=json rome.topo -- 1 22
contains out '"nodes":\[1,22\]' "route read through --format=json and --"
expect 2 "via --top without its value" -- "$wine" "$exe" via rome.topo 1 22 --top
contains err "--top needs a value" "the usage failure names the option"
# rome99: the route 1->22 is the arc 'a 1 22 2172'; nothing leads from 22
# back to 1 (an empty cell); the diagonal is 0.
printf '1\n22\n' > ends.txt
printf '1\n999999\n' > missing.txt
expect 0 "matrix" -- "$wine" "$exe" matrix rome.topo --sources ends.txt --targets ends.txt --threads 2
contains out '^source,1,22' "matrix header"
contains out '^1,0,2172' "matrix row of node 1"
contains out '^22,,0' "matrix row of node 22"
expect 0 "matrix json file" -- "$wine" "$exe" matrix rome.topo --sources ends.txt --targets all --format json -o m.json
contains m.json '"complete":true' "matrix over all targets"
expect 3 "matrix with a missing node" -- "$wine" "$exe" matrix rome.topo --sources ends.txt --targets missing.txt
expect 3 "route to a missing node" -- "$wine" "$exe" route rome.topo 1 999999
contains err "not in the network" "missing node message"
# A name outside the ANSI code page: the arguments arrive in UTF-16 and the
# file is opened by its wide name (the library gets a name it can open).
# Wine reads Unix names and arguments in the locale's encoding: UTF-8 here.
cp rome.topo 東京.topo
expect 0 "info on a Unicode name" -- env LC_ALL=C.UTF-8 "$wine" "$exe" info 東京.topo --json
contains out '"records":4444' "info reads 東京.topo"
expect 0 "route on a Unicode name" -- env LC_ALL=C.UTF-8 "$wine" "$exe" route 東京.topo 1 22 --json
contains out '"link_ids":\[4239\]' "route loads 東京.topo"
# Every file the tool or the library opens by such a name goes through its
# wide form: a network in a folder outside the code page finds its sidecar
# (route between points loads it through viapath_load_coords), and matrix -o
# and draw -o create the files under the names given, not their ANSI bytes.
mkdir "Ωmega dir"
cp "$data/town.csv" town.csv
printf '1\n2\n' > e12.txt
uexpect() { want=$1 what=$2; shift 3; expect "$want" "$what" -- env LC_ALL=C.UTF-8 "$wine" "$exe" "$@"; }
uexpect 0 "convert into Ωmega dir" -- convert town.csv "Ωmega dir/town.topo"
[ -s "Ωmega dir/town.coords" ] || { echo "FAIL: no sidecar in Ωmega dir"; failed=1; }
uexpect 0 "route between points in Ωmega dir" -- route "Ωmega dir/town.topo" @-1.3,9.1 @81.4,15.5 --json
contains out '"nodes":\[1,2\]' "the points snap to nodes 1 and 2 through the sidecar"
uexpect 0 "matrix -o Ωout.csv" -- matrix "Ωmega dir/town.topo" --sources e12.txt --targets e12.txt -o Ωout.csv
contains Ωout.csv '^1,0,83' "Ωout.csv holds the matrix"
uexpect 0 "draw -o Ωroute.svg" -- draw "Ωmega dir/town.topo" 959 95 -o Ωroute.svg
contains Ωroute.svg '<svg' "Ωroute.svg holds the drawing"
# The library's own file calls take the UTF-8 names as given: the table
# export (viapath_save_table) and the hierarchy file, saved and read back.
uexpect 0 "table into Ωmega dir" -- table "Ωmega dir/town.topo" "Ωmega dir/Ωtown.pred"
[ -s "Ωmega dir/Ωtown.pred" ] || { echo "FAIL: no Ωtown.pred in Ωmega dir"; failed=1; }
uexpect 0 "prepare in Ωmega dir" -- prepare "Ωmega dir/town.topo"
[ -s "Ωmega dir/town.ch" ] || { echo "FAIL: no town.ch in Ωmega dir"; failed=1; }
uexpect 0 "route from the hierarchy in Ωmega dir" -- route "Ωmega dir/town.topo" 1 2 --search hierarchy --json
contains out '"nodes":\[1,2\]' "the route from the hierarchy file in Ωmega dir"
for name in *; do
    case $name in Î*) echo "FAIL: a file named by the ANSI bytes of its name: $name"; failed=1 ;; esac
done
# Compressed input: gzip is read (zlib is linked in); xz is refused, saying so.
gzip -c rome99.gr > rome99.gr.gz
expect 0 "convert rome99.gr.gz" -- "$wine" "$exe" convert rome99.gr.gz romegz.topo
contains out "4444 links" "convert reads the gzip data"
cmp -s rome.topo romegz.topo || { echo "FAIL: rome99.gr.gz converts to another topology"; failed=1; }
xz -c rome99.gr > rome99.gr.xz
expect 1 "convert rome99.gr.xz" -- "$wine" "$exe" convert rome99.gr.xz romexz.topo
contains err "cannot read xz data" "the refusal of xz says why"
[ -e romexz.topo ] && { echo "FAIL: romexz.topo written"; failed=1; }
# table: the console's progress returns when done, with the whole table;
# refusals and a failure say what is true.
expect 0 "table" -- "$wine" "$exe" table rome.topo rome.pred
[ "$(wc -c < rome.pred)" = $((3336 * 3336 * 4)) ] || { echo "FAIL: rome.pred is not 3336 x 3336 cells"; failed=1; }
expect 1 "table onto its input" -- "$wine" "$exe" table rome.topo rome.topo
contains err "is the input file itself" "the input is refused as OUT"
expect 0 "info after the refusal" -- "$wine" "$exe" info rome.topo --json
contains out '"records":4444' "the input is intact"
expect 1 "table into a missing directory" -- "$wine" "$exe" table rome.topo missing/rome.pred
contains err "No such file or directory" "the real reason of the failure"
if grep -q "stopped" "$tmp/err"; then echo "FAIL: a failure reported as a stop"; failed=1; fi
expect 1 "table --dialog without a display" -- env DISPLAY= "$wine" "$exe" table rome.topo d.pred --dialog
contains err "progress dialog cannot be shown" "why the dialog cannot be shown"
printf 'link_id,node_a,node_b,length,direction\n1,1,2,3,7\n' > bad.csv
expect 1 "bad CSV" -- "$wine" "$exe" convert bad.csv bad.topo
contains err "line 2:" "bad line named"
[ -e bad.topo ] && { echo "FAIL: bad.topo written"; failed=1; }
exit $failed
