#!/usr/bin/env bash
# CI for the Windows COM server: installs mingw-w64 and Wine, builds both
# DLLs (x64 and x86) through the native build with WITH_COM_SERVER=ON, and
# proves them under Wine: the test host program's checks must report
# "N passed, 0 failed" for each architecture, its JSON dump through COM
# must equal `qvrdd dump` byte for byte for several states of the host, and
# device methods run through COM against the simulator must print what
# `qvrdd run` prints, host calls included. After a full dump, the table
# write, the download hooks and a nested call through COM, every object of
# the test host and of the DLL must be released (DllCanUnloadNow S_OK).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${QVR_BUILD_DIR:-build}
case $build in
  /*) bdir=$build ;;
  *) bdir=$root/$build ;;
esac

packages=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools libwine-dev wine wine64 wine32:i386)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$bdir/wineprefix}
mkdir -p "$bdir"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

cmake -S . -B "$bdir" -DWITH_COM_SERVER=ON
cmake --build "$bdir" -j"$(nproc)"

status=0
fail() {
  echo "FAILED: $*" >&2
  status=1
}

# States of the host for the dump comparison (one per line): current
# values, missing objects, array elements and collection members the kernel
# does not find.
states=(
  ""
  "--set parOperationCode=517"
  "--set parOperationCode=864 --set parTankShape=3 --set parDistanceUnit=44"
  "--set parDistanceUnit=47 --set parOperationMode=1 --set parLinearisation=2 --set tag=ABC --set parDielectricConstant=2.5"
  "--missing parOperationCode --set parOperationCode=729"
  "--set format_table_index=5"
  "--set parOperationMode=1 --set PrintActivate=1"
  "--set parOperationCode=58214"
  "--drop-member var_collection_level_1:DIGITAL_VALUE --drop-element format_table:0"
)

# Method runs (one per line; --trace is added to each): the table read,
# also cut short so that its abort method runs; the table write into a
# device unlocked by the data set; the three download hooks with states
# that let them through (the data set's access code unlocks, the device
# takes the table in a level mode in customer unit); the status buffer and
# a prompt answered with abort. @unlocked stands for the data set below.
runs=(
  "ReadTableFromDevice_StdLin"
  "ReadTableFromDevice_StdLin --abort-at 5"
  "WriteTableToDevice_StdLin --data-set @unlocked --set parCustomerUnit=45"
  "__QVR__init_download"
  "__QVR__pre_download --set parOperationCodeOffP=517"
  "__QVR__post_download --data-set @unlocked --set parLevelUllageMode=0 --set parOperationCode_BACKUP=0"
  "__QVR__ResetCCFMethod --fault response:38=16"
  "Reset_Config_changed_Flag --answer abort"
)
# Runs that end in exit code 1 in both programs (a command the device
# refused); every other run ends in 0.
declare -A runExit=(
  ["__QVR__ResetCCFMethod --fault response:38=16"]=1
)
# The simulator's start values for the runs, where both programs read them.
dataSetDir=$WINEPREFIX/drive_c/qvrcom
mkdir -p "$dataSetDir"
echo '{"values": {"parOperationCode": 517, "parLevelUllageMode": 0}}' >"$dataSetDir/unlocked.json"
dataSetWindows='C:\qvrcom\unlocked.json'

for pair in x64:x86_64 x86:i686; do
  name=${pair%%:*}
  arch=${pair#*:}
  from=$bdir/com/$arch
  dest=$WINEPREFIX/drive_c/qvrcom/$name
  mkdir -p "$dest"
  cp "$from/QVR9A_0F_0401.dll" "$from/QVRHartTypes.tlb" "$from/QVRHartComps.tlb" "$from/qvr_com_wintest.exe" "$dest/"
  program="C:\\qvrcom\\$name\\qvr_com_wintest.exe"

  echo "== $name: checks under Wine"
  out=$(wine "$program" check 2>/dev/null | tr -d '\r') || true
  echo "$out"
  # A 32-bit program on a Wine without its 32-bit half runs nothing and
  # exits 0: only the summary line with checks run and none failed counts.
  grep -Eq '^[1-9][0-9]* passed, 0 failed$' <<<"$out" || fail "$name checks"

  echo "== $name: object counts after work through COM"
  out=$(wine "$program" counts --data-set "$dataSetWindows" 2>/dev/null | tr -d '\r') || true
  echo "$out"
  grep -Eq '^[1-9][0-9]* passed, 0 failed$' <<<"$out" || fail "$name counts"

  echo "== $name: dump through COM against qvrdd dump"
  for state in "${states[@]}"; do
    read -r -a args <<<"$state"
    "$bdir/qvrdd" dump "${args[@]}" >"$bdir/com/expected.json" || fail "qvrdd dump ${state}"
    wine "$program" dump "${args[@]}" 2>/dev/null | tr -d '\r' >"$bdir/com/actual.json" || true
    if [[ -s $bdir/com/expected.json ]] && cmp -s "$bdir/com/expected.json" "$bdir/com/actual.json"; then
      echo "identical ($(wc -c <"$bdir/com/expected.json") bytes): ${state:-no values set}"
    else
      fail "$name dump differs: ${state:-no values set}"
      diff "$bdir/com/expected.json" "$bdir/com/actual.json" | head -20 || true
    fi
  done

  echo "== $name: method runs through COM against qvrdd run"
  for run in "${runs[@]}"; do
    read -r -a native <<<"${run//@unlocked/$dataSetDir/unlocked.json} --trace"
    read -r -a windows <<<"${run//@unlocked/$dataSetWindows} --trace"
    want=${runExit[$run]:-0}
    code=0
    wcode=0
    "$bdir/qvrdd" run "${native[@]}" >"$bdir/com/expected.json" || code=$?
    wine "$program" run "${windows[@]}" 2>/dev/null | tr -d '\r' >"$bdir/com/actual.json" || wcode=$?
    if ((code != want)); then
      fail "qvrdd run $run (exit $code, not $want)"
    elif ((wcode != want)); then
      fail "$name run $run (exit $wcode, not $want)"
    elif [[ -s $bdir/com/expected.json ]] && cmp -s "$bdir/com/expected.json" "$bdir/com/actual.json"; then
      echo "identical ($(wc -c <"$bdir/com/expected.json") bytes): run $run"
    else
      fail "$name run differs: $run"
      diff "$bdir/com/expected.json" "$bdir/com/actual.json" | head -20 || true
    fi
  done
done

wineserver -w || true
exit $status
