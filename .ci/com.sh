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
# Last, the installer (made with wixl) is installed, reached by ProgID from
# both bitnesses, upgraded and removed in the same prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${QVR_BUILD_DIR:-build}
case $build in
  /*) bdir=$build ;;
  *) bdir=$root/$build ;;
esac

packages=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools libwine-dev wine wine64 wine32:i386 wixl)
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

# The installer: one x64 package with both DLLs, each in the program folder
# of its bitness and registered per machine by registry rows of the package.
# Its rows must be what DllRegisterServer writes for the same files (both
# registry views compared value by value), a late-binding client must reach
# the installed server from a 64-bit and a 32-bit script host, and removing
# the package must leave nothing of it in the registry or on disk. The
# identifiers are written out on purpose, as in the Wine test program.
# 64-bit builtin programs (msiexec, reg, regsvr32, cscript) need the 64-bit
# loader; `wine` starts their 32-bit versions.
echo "== installer"
wine64=/usr/lib/wine/wine64
msi=$bdir/com/installer/QVR9A_0F_0401.msi
msiWindows=$(winepath -w "$msi")
maker=Korvantis
folderName=QVR9A_0F_0401
kernelKey='CLSID\{A93E5B17-62D4-4C08-8E1F-37B9D024F6A5}'
ourKeys=(
  'TypeLib\{7C41A2D9-3E58-4F16-9B27-5D0E8A63C1F4}'
  "$kernelKey"
  'CLSID\{5B08C3E6-1F92-4A7D-B364-8E2D40A9C715}'
  'Interface\{2F6D8C41-B7A3-4E95-90C2-6A14E3D58B07}'
  'Interface\{E62A9F03-4C71-4D8B-9F25-13B6C8E07A49}'
  QVR9A_0F_0401.KernelInformation
  QVR9A_0F_0401.DDDataModel
)
# Bitness: registry view, loader, system folder, program folder, build folder.
declare -A view=([x64]=64 [x86]=32)
declare -A loader=([x64]=$wine64 [x86]=wine)
declare -A system=([x64]=system32 [x86]=syswow64)
declare -A programs=([x64]='C:\Program Files' [x86]='C:\Program Files (x86)')
declare -A built=([x64]=x86_64 [x86]=i686)
installed() { echo "${programs[$1]}\\$maker\\$folderName\\QVR9A_0F_0401.dll"; }
unixFolder() { echo "$WINEPREFIX/drive_c/${programs[$1]#C:\\}/$maker"; }

# Every value under our keys in both views, one line each: view, key, value.
registryState() {
  local v key
  for v in 64 32; do
    for key in "${ourKeys[@]}"; do
      "$wine64" reg query "HKLM\\Software\\Classes\\$key" /s /reg:$v 2>/dev/null | tr -d '\r' |
        awk -v v="$v" '/^HKEY/ { key = $0; next } key != "" && NF { print v " " key " " $0 }' || true
    done
  done | sort
}
# Every line of the saved registry that names the product (its name, or its
# upgrade code as Windows Installer keeps it, packed), without timestamps.
productLines() {
  wineserver -w || true
  grep -hi -e QVR9A_0F_0401 -e CFC4AC504DDF0934485645E775514500 "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" |
    sed 's/\] [0-9]*$/]/' | sort || true
}
# Fails naming every key of ours still present in either view.
checkNoKeys() {
  local v key
  for v in 64 32; do
    for key in "${ourKeys[@]}"; do
      if "$wine64" reg query "HKLM\\Software\\Classes\\$key" /reg:$v >/dev/null 2>&1; then
        fail "$1: HKLM\\Software\\Classes\\$key is present in the $v-bit view"
      fi
    done
  done
}

if [[ ! -s $msi ]]; then
  fail "no installer at $msi"
else
  echo "$(basename "$msi"): $(wc -c <"$msi") bytes"
  checkNoKeys "before the installer"

  # What DllRegisterServer writes for the DLLs at the installed paths
  # (x86 first: the type library's shared HELPDIR then names the 64-bit
  # folder, as the package writes it).
  for name in x86 x64; do
    mkdir -p "$(unixFolder "$name")/$folderName"
    cp "$bdir/com/${built[$name]}/QVR9A_0F_0401.dll" "$(unixFolder "$name")/$folderName/"
    "${loader[$name]}" "C:\\windows\\${system[$name]}\\regsvr32.exe" /s "$(installed "$name")" ||
      fail "$name: regsvr32 at the installed path"
  done
  registryState >"$bdir/com/registry-regsvr32.txt"
  for name in x64 x86; do
    "${loader[$name]}" "C:\\windows\\${system[$name]}\\regsvr32.exe" /s /u "$(installed "$name")" ||
      fail "$name: regsvr32 /u at the installed path"
    rm -rf "$(unixFolder "$name")"
  done
  checkNoKeys "after regsvr32 /u"
  [[ -s $bdir/com/registry-regsvr32.txt ]] || fail "regsvr32 wrote nothing under our keys"

  cachedBefore=$(ls "$WINEPREFIX/drive_c/windows/Installer" 2>/dev/null || true)
  productBefore=$(productLines)
  code=0
  "$wine64" msiexec /i "$msiWindows" /qn || code=$?
  ((code == 0)) || fail "msiexec /i exit $code"
  registryState >"$bdir/com/registry-msi.txt"
  productInstalled=$(productLines)
  [[ $productInstalled != "$productBefore" ]] || fail "the package registered no product"
  grep -qi CFC4AC504DDF0934485645E775514500 <<<"$productInstalled" || fail "the upgrade code is not registered"
  relatedProducts() {
    "$wine64" cscript //nologo "$(winepath -w "$root/com/installer/related_products.vbs")" \
      '{05CA4CFC-FDD4-4390-8465-547E57155400}' 2>/dev/null | tr -d '\r' || true
  }
  out=$(relatedProducts)
  [[ $out == 1.4.188.39 ]] || fail "installed products of the upgrade code: $out"
  if cmp -s "$bdir/com/registry-regsvr32.txt" "$bdir/com/registry-msi.txt"; then
    echo "registry rows of the package = DllRegisterServer of both DLLs ($(wc -l <"$bdir/com/registry-msi.txt") values)"
  else
    fail "the package's registry differs from DllRegisterServer's (< regsvr32, > package)"
    diff "$bdir/com/registry-regsvr32.txt" "$bdir/com/registry-msi.txt" | head -20 || true
  fi
  for name in x64 x86; do
    dll=$(unixFolder "$name")/$folderName/QVR9A_0F_0401.dll
    cmp -s "$bdir/com/${built[$name]}/QVR9A_0F_0401.dll" "$dll" || fail "$name: installed DLL is not the built one"
    server=$("$wine64" reg query "HKLM\\Software\\Classes\\$kernelKey\\InprocServer32" /ve /reg:${view[$name]} 2>/dev/null |
      tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p') || true
    [[ $server == "$(installed "$name")" ]] || fail "$name: InprocServer32 is '$server'"
    echo "== $name: late-binding client against the installed server"
    out=$("${loader[$name]}" "C:\\windows\\${system[$name]}\\cscript.exe" //nologo \
      "$(winepath -w "$root/com/installer/late_binding.vbs")" 2>/dev/null | tr -d '\r') || true
    echo "$out"
    want="DeviceName: Vantorel M / QLR 2xx / V4.xx
ServerPath: ${programs[$name]}\\$maker\\$folderName
DDDataModel: IDDDataModel"
    [[ $out == "$want" ]] || fail "$name: late-binding client"
  done

  # The same package with the next major version replaces this one: one
  # product of the upgrade code is left, the newer.
  version=$(grep -o -m1 ' Version="[^"]*"' "$bdir/com/installer/QVR9A_0F_0401.wxs" | cut -d'"' -f2) || true
  newer=$((${version%%.*} + 1)).0.0
  echo "== upgrade from $version to $newer"
  sed "0,/ Version=\"[^\"]*\"/s// Version=\"$newer\"/" "$bdir/com/installer/QVR9A_0F_0401.wxs" \
    >"$bdir/com/installer/newer.wxs"
  (cd "$bdir/com" && wixl --arch x64 -o installer/newer.msi installer/newer.wxs) || fail "wixl newer.msi"
  newerWindows=$(winepath -w "$bdir/com/installer/newer.msi")
  code=0
  "$wine64" msiexec /i "$newerWindows" /qn || code=$?
  ((code == 0)) || fail "msiexec /i newer.msi exit $code"
  out=$(relatedProducts)
  echo "installed: $out"
  [[ $out == "$newer" ]] || fail "after the upgrade the products are: $out"
  registryState | cmp -s - "$bdir/com/registry-msi.txt" || fail "the upgraded package's registry differs"

  code=0
  "$wine64" msiexec /x "$newerWindows" /qn || code=$?
  ((code == 0)) || fail "msiexec /x exit $code"
  # After an upgrade that failed (already reported) the older product is
  # still there: remove it too, so that the prefix is left clean.
  [[ $out == "$newer" ]] || "$wine64" msiexec /x "$msiWindows" /qn || true
  checkNoKeys "after msiexec /x"
  for name in x64 x86; do
    [[ ! -e $(unixFolder "$name") ]] || fail "$name: $(unixFolder "$name") is left after msiexec /x"
  done
  [[ $(ls "$WINEPREFIX/drive_c/windows/Installer" 2>/dev/null || true) == "$cachedBefore" ]] ||
    fail "the cached package is left in C:\\windows\\Installer"
  productAfter=$(productLines)
  if [[ $productAfter != "$productBefore" ]]; then
    fail "the registry still names the product after msiexec /x"
    diff <(echo "$productBefore") <(echo "$productAfter") | head -5 || true
  fi
  ((status)) || echo "installed, reached from both bitnesses, upgraded and removed"
fi

wineserver -w || true
exit $status
