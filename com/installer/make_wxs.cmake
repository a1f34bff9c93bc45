# Writes the installer's WiX source from the component's identity header,
# so that every identifier and text of the registration has its one home in
# frame/identity.hpp. Run at build time:
#   cmake -DIDENTITY=frame/identity.hpp -DTEMPLATE=QVR9A_0F_0401.wxs.in
#         -DDLL_X64=x86_64/QVR9A_0F_0401.dll -DDLL_X86=i686/QVR9A_0F_0401.dll
#         -DOUT=QVR9A_0F_0401.wxs -P make_wxs.cmake
#
# The registry rows are what DllRegisterServer writes (com/src/registration.cpp)
# and what RegisterTypeLib writes for the type library inside the DLL, in the
# registry view of each DLL's bitness. They go to HKEY_CLASSES_ROOT as the
# DLL writes them, which a per-machine package writes to
# HKLM\Software\Classes (written through HKLM, the 32-bit component's rows
# would land in the 32-bit classes only). The DLLs' paths are relative to the
# folder wixl runs in (wixl takes no absolute source path).
foreach(v IDENTITY TEMPLATE DLL_X64 DLL_X86 OUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "make_wxs.cmake: -D${v}=... is missing")
  endif()
endforeach()

# Every `inline constexpr std::string_view kName = "text";` of the header
# becomes the variable ID_kName, escaped for XML.
file(READ ${IDENTITY} header)
string(REGEX MATCHALL "inline constexpr std::string_view k[A-Za-z0-9]+ = \"[^\"]*\"" texts "${header}")
foreach(line IN LISTS texts)
  string(REGEX REPLACE "^.* (k[A-Za-z0-9]+) = \"([^\"]*)\"$" "\\1;\\2" pair "${line}")
  list(GET pair 0 name)
  list(GET pair 1 text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(ID_${name} "${text}")
endforeach()
foreach(name kLibraryName kManufacturerName kDeviceName kServerName kProductVersionText kTypeLibId
             kKernelInformationClsid kKernelInformationDefaultIid kKernelInformationProgId kDDDataModelClsid
             kDDDataModelDefaultIid kDDDataModelProgId)
  if(NOT DEFINED ID_${name})
    message(FATAL_ERROR "make_wxs.cmake: ${name} not found in ${IDENTITY}")
  endif()
endforeach()

# The type library's version, locale and flags as qvr_com_mktlb writes the
# library (SetVersion(1, 0), SetLcid(0x0409); flags LIBFLAG_FHASDISKIMAGE)
# and RegisterTypeLib registers them. .ci/com.sh holds these rows against
# what DllRegisterServer writes for the same files, key by key.
set(TYPELIB_VERSION 1.0)
set(TYPELIB_LCID 409)
set(TYPELIB_FLAGS 8)
# The proxy of oleautomation interfaces, which RegisterTypeLib names for
# each dual interface.
set(OLEAUTOMATION_PROXY "{00020424-0000-0000-C000-000000000046}")

set(rows "")
function(row key name value)
  if(name STREQUAL "")
    set(named "")
  else()
    set(named " Name=\"${name}\"")
  endif()
  string(APPEND rows
         "            <RegistryValue Root=\"HKCR\" Key=\"${key}\"${named} Type=\"string\" Value=\"${value}\"/>\n")
  set(rows "${rows}" PARENT_SCOPE)
endfunction()

# One bitness: its folder, its DLL and its registry rows. `platform` is the
# type library's platform key (win64 or win32). Windows keeps a class and an
# interface per registry view but a ProgID and a type library in one key
# for both: the x64 component writes those shared rows once (the package
# installs on 64-bit Windows only), the x86 one adds its own path to the
# type library. The maker's folder has a component of its own that removes
# it when it is left empty (wixl makes a component's identifier only from a
# file or key it holds, so this one is given: makerGuid).
function(component arch win64 programFiles platform makerGuid dll out)
  set(rows "")
  set(file "[#Server${arch}]")
  foreach(class KernelInformation DDDataModel)
    set(clsid ${ID_k${class}Clsid})
    set(progId ${ID_k${class}ProgId})
    set(iid ${ID_k${class}DefaultIid})
    row("CLSID\\${clsid}" "" "${progId}")
    row("CLSID\\${clsid}\\InprocServer32" "" "${file}")
    row("CLSID\\${clsid}\\InprocServer32" "ThreadingModel" "Apartment")
    row("CLSID\\${clsid}\\ProgID" "" "${progId}")
    row("CLSID\\${clsid}\\TypeLib" "" "${ID_kTypeLibId}")
    row("CLSID\\${clsid}\\VERSION" "" "${TYPELIB_VERSION}")
    row("Interface\\${iid}" "" "_${class}")
    row("Interface\\${iid}\\ProxyStubClsid" "" "${OLEAUTOMATION_PROXY}")
    row("Interface\\${iid}\\ProxyStubClsid32" "" "${OLEAUTOMATION_PROXY}")
    row("Interface\\${iid}\\TypeLib" "" "${ID_kTypeLibId}")
    row("Interface\\${iid}\\TypeLib" "Version" "${TYPELIB_VERSION}")
    if(win64)
      row("${progId}" "" "${progId}")
      row("${progId}\\CLSID" "" "${clsid}")
    endif()
  endforeach()
  set(lib "TypeLib\\${ID_kTypeLibId}\\${TYPELIB_VERSION}")
  row("${lib}\\${TYPELIB_LCID}\\${platform}" "" "${file}")
  if(win64)
    row("${lib}" "" "${ID_kLibraryName}")
    row("${lib}\\FLAGS" "" "${TYPELIB_FLAGS}")
    # The 64-bit folder, without the closing backslash a directory property
    # has (DllRegisterServer of the x86 DLL and then of the x64 one leaves it so).
    row("${lib}\\HELPDIR" "" "[${programFiles}]${ID_kManufacturerName}\\${ID_kLibraryName}")
  endif()

  set(${out}
      "    <Directory Id=\"${programFiles}\">
      <Directory Id=\"Maker${arch}\" Name=\"${ID_kManufacturerName}\">
        <Component Id=\"Maker${arch}\" Guid=\"${makerGuid}\" Win64=\"${win64}\">
          <CreateFolder/>
          <RemoveFolder Id=\"Maker${arch}\" On=\"uninstall\"/>
        </Component>
        <Directory Id=\"Folder${arch}\" Name=\"${ID_kLibraryName}\">
          <Component Id=\"Server${arch}\" Guid=\"*\" Win64=\"${win64}\">
            <File Id=\"Server${arch}\" Name=\"${ID_kServerName}\" Source=\"${dll}\" KeyPath=\"yes\"/>
${rows}          </Component>
        </Directory>
      </Directory>
    </Directory>"
      PARENT_SCOPE)
endfunction()

component(X64 yes ProgramFiles64Folder win64 {D12516FB-2D7B-4BB8-9668-FBEC797CD8B2} ${DLL_X64} COMPONENT_X64)
component(X86 no ProgramFilesFolder win32 {50D7EDF6-27C1-4477-A2B0-5AC311F1CA43} ${DLL_X86} COMPONENT_X86)
configure_file(${TEMPLATE} ${OUT} @ONLY)
