#include "com/wintest/checks.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include "com/common/com_ptr.hpp"
#include "com/common/errors.hpp"
#include "com/common/guid.hpp"
#include "com/common/text.hpp"
#include "com/wintest/host_servers.hpp"
#include "com/wintest/server_in_use.hpp"
#include "refhost/host.hpp"
#include "refhost/json.hpp"

namespace qvr::comtest {

namespace {

using com::Bstr;
using com::ComPtr;
using com::fromBstr;
using com::guidFromText;
using com::guidText;

// The component's published identity, written out here on purpose: the
// test holds the DLL to the texts its users rely on, not to the constants it
// was built from.
constexpr wchar_t kLibId[] = L"{7C41A2D9-3E58-4F16-9B27-5D0E8A63C1F4}";
constexpr wchar_t kHostCompsLibId[] = L"{9E4C7B20-D35A-41F8-A6E9-0B72F51C3D84}";
constexpr wchar_t kIKernelInformation[] = L"{D4172E8B-9A05-4B63-A1D8-C25F7093E6B2}";
constexpr wchar_t kIDDDataModel[] = L"{38B5D1A7-E0C9-4F42-86B3-7A9E25D41C60}";

struct ClassFacts {
  const wchar_t* name;
  const wchar_t* clsid;
  const wchar_t* defaultIid;
  const wchar_t* hostIid;
  const wchar_t* progId;
  const wchar_t* iidResource;
};
const ClassFacts kClasses[] = {
    {L"KernelInformation", L"{A93E5B17-62D4-4C08-8E1F-37B9D024F6A5}", L"{2F6D8C41-B7A3-4E95-90C2-6A14E3D58B07}",
     kIKernelInformation, L"QVR9A_0F_0401.KernelInformation", L"_IID_KERNELINFORMATION"},
    {L"DDDataModel", L"{5B08C3E6-1F92-4A7D-B364-8E2D40A9C715}", L"{E62A9F03-4C71-4D8B-9F25-13B6C8E07A49}",
     kIDDDataModel, L"QVR9A_0F_0401.DDDataModel", L"_IID_DDDATAMODEL"},
};

GUID guidOf(const wchar_t* text) {
  GUID g{};
  CLSIDFromString(text, &g);
  return g;
}

std::string hex(HRESULT hr) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08lX", static_cast<unsigned long>(hr));
  return b;
}

std::string utf8(const std::wstring& w) { return com::narrow(w); }

bool sameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::optional<std::wstring> regText(const std::wstring& key, const wchar_t* value = nullptr) {
  wchar_t buffer[1024];
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(buffer);
}

bool regKeyExists(const std::wstring& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

// Text of the error info left by the last failed call (taken, so cleared).
std::string takeErrorText() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.out()) != S_OK || !info) return {};
  Bstr d;
  info->GetDescription(d.out());
  return fromBstr(d);
}

template <class I>
ComPtr<I> createByProgId(const wchar_t* progId, HRESULT* result = nullptr) {
  CLSID clsid{};
  ComPtr<I> p;
  HRESULT hr = CLSIDFromProgID(progId, &clsid);
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(I), reinterpret_cast<void**>(p.out()));
  if (result) *result = hr;
  return p;
}

// ---- host libraries ----

bool registerHostLibraries(const Files& f, Results& r) {
  bool ok = true;
  for (const std::wstring& path : {f.hostTypes, f.hostComps}) {
    ComPtr<ITypeLib> library;
    const HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, library.out());
    ok = r.check(SUCCEEDED(hr), "host library registers: " + utf8(path), hex(hr)) && ok;
  }
  return ok;
}

// What the host's registration says about its own interfaces; registering
// and unregistering the component must leave it exactly so.
std::vector<std::pair<std::wstring, std::optional<std::wstring>>> hostKeys() {
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> keys;
  for (const wchar_t* iid : {kIKernelInformation, kIDDDataModel}) {
    const std::wstring key = std::wstring(L"Interface\\") + iid;
    keys.emplace_back(key + L"\\TypeLib", regText(key + L"\\TypeLib"));
    keys.emplace_back(key + L"\\ProxyStubClsid32", regText(key + L"\\ProxyStubClsid32"));
  }
  keys.emplace_back(std::wstring(L"TypeLib\\") + kHostCompsLibId + L"\\1.0",
                    regText(std::wstring(L"TypeLib\\") + kHostCompsLibId + L"\\1.0"));
  return keys;
}

void checkStandInIdentifiers(Results& r) {
  r.check(IID_IKernelInformation == guidOf(kIKernelInformation), "host library: IKernelInformation identifier");
  r.check(IID_IDDDataModel == guidOf(kIDDDataModel), "host library: IDDDataModel identifier");
  r.check(LIBID_QVRHartComps == guidOf(kHostCompsLibId), "host library: QVRHartComps identifier");
}

// ---- registration ----

#if defined(_WIN64)
constexpr const wchar_t* kPlatformKey = L"win64";
constexpr SYSKIND kSysKind = SYS_WIN64;
#else
constexpr const wchar_t* kPlatformKey = L"win32";
constexpr SYSKIND kSysKind = SYS_WIN32;
#endif

std::vector<std::wstring> ourKeys() {
  std::vector<std::wstring> keys{std::wstring(L"TypeLib\\") + kLibId};
  for (const ClassFacts& c : kClasses) {
    keys.push_back(std::wstring(L"CLSID\\") + c.clsid);
    keys.push_back(c.progId);
    keys.push_back(std::wstring(L"Interface\\") + c.defaultIid);
  }
  return keys;
}

void checkRegistered(const Files& f, Results& r) {
  for (const ClassFacts& c : kClasses) {
    const std::string name = utf8(c.name);
    const std::wstring key = std::wstring(L"CLSID\\") + c.clsid;
    const auto server = regText(key + L"\\InprocServer32");
    r.check(server && sameText(*server, f.dll), name + ": InprocServer32 is the DLL's own path",
            server ? utf8(*server) : "missing");
    r.check(regText(key + L"\\InprocServer32", L"ThreadingModel") == std::wstring(L"Apartment"),
            name + ": ThreadingModel Apartment");
    r.check(regText(key + L"\\ProgID") == std::wstring(c.progId), name + ": ProgID under the class");
    r.check(regText(std::wstring(c.progId) + L"\\CLSID") == std::wstring(c.clsid), name + ": class under the ProgID");
    CLSID clsid{};
    r.check(SUCCEEDED(CLSIDFromProgID(c.progId, &clsid)) && clsid == guidOf(c.clsid), name + ": CLSIDFromProgID");
    r.check(regText(std::wstring(L"Interface\\") + c.defaultIid + L"\\TypeLib") == std::wstring(kLibId),
            name + ": default interface registered with our library");
  }
  const auto tlb = regText(std::wstring(L"TypeLib\\") + kLibId + L"\\1.0\\409\\" + kPlatformKey);
  r.check(tlb && sameText(*tlb, f.dll), "type library registered at the DLL", tlb ? utf8(*tlb) : "missing");
}

// ---- identity through IKernelInformation ----

std::wstring bstrProperty(HRESULT hr, Bstr& b, Results& r, const std::string& what) {
  r.check(hr == S_OK, what + " succeeds", hex(hr));
  return b.get() ? std::wstring(b.get(), SysStringLen(b.get())) : std::wstring();
}

int iconWidth(IPictureDisp* picture, short* type) {
  ComPtr<IPicture> p;
  *type = PICTYPE_UNINITIALIZED;
  if (!picture || FAILED(picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(p.out())))) return -1;
  p->get_Type(type);
  OLE_HANDLE handle = 0;
  p->get_Handle(&handle);
  ICONINFO info{};
  if (!GetIconInfo(reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle)), &info)) return -1;
  BITMAP bm{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bm.bmWidth;
}

void checkIdentity(::IKernelInformation* k, const std::wstring& dllFolder, Results& r) {
  struct Text {
    const char* what;
    HRESULT (STDMETHODCALLTYPE ::IKernelInformation::*get)(BSTR*);
    const wchar_t* expected;
  };
  const Text texts[] = {
      {"DeviceName", &::IKernelInformation::get_DeviceName, L"Vantorel M / QLR 2xx / V4.xx"},
      {"ManufacturerName", &::IKernelInformation::get_ManufacturerName, L"Korvantis"},
      {"ServerName", &::IKernelInformation::get_ServerName, L"QVR9A_0F_0401.dll"},
      {"GetLocalVersion", &::IKernelInformation::get_GetLocalVersion, L" 1.4.188.39"},
      {"DeviceDescription", &::IKernelInformation::get_DeviceDescription, L"Level (Microwave)"},
      {"ExternalHelpFile", &::IKernelInformation::get_ExternalHelpFile, L""},
  };
  for (const Text& t : texts) {
    Bstr b;
    const std::wstring got = bstrProperty((k->*t.get)(b.out()), b, r, t.what);
    r.check(got == t.expected, std::string(t.what) + " text", utf8(got));
  }
  {
    Bstr b;
    const std::wstring path = bstrProperty(k->get_ServerPath(b.out()), b, r, "ServerPath");
    r.check(sameText(path, dllFolder), "ServerPath is the DLL's folder, no trailing backslash", utf8(path));
  }
  const std::pair<LONG, const wchar_t*> menus[] = {{-1, L""},
                                                   {0, L""},
                                                   {1, L"UploadMenuDTM"},
                                                   {2, L"menu_Print_Offline"},
                                                   {3, L"menu_Print_Online"},
                                                   {4, L"menuObserveTrend"},
                                                   {5, L"menuObserveTrend"},
                                                   {6, L"menu_Diagnosis"},
                                                   {7, L""},
                                                   {8, L""},
                                                   {9, L""},
                                                   {10, L""},
                                                   {11, L"menu_Simulation"},
                                                   {12, L"__QVR__connection_menu"},
                                                   {13, L""},
                                                   {1000, L""}};
  for (const auto& [id, expected] : menus) {
    Bstr b;
    const HRESULT hr = k->get_StdMenuEntry(id, b.out());
    const std::wstring got = b.get() ? b.get() : L"";
    r.check(hr == S_OK && got == expected, "StdMenuEntry " + std::to_string(id), utf8(got));
  }
  for (LONG index : {0L, 1L, -1L}) {
    LONG entry = 99;
    r.check(k->get_ExtMenuEntry(index, &entry) == S_OK && entry == 0, "ExtMenuEntry " + std::to_string(index));
  }
  {
    LONG app = 7;
    Bstr name(L"preset name"), description(L"preset description");
    BSTR nameBefore = name.get(), descriptionBefore = description.get();
    const HRESULT hr = k->GetExtMenuDescription(0, &app, name.ref(), description.ref());
    r.check(hr == S_OK && app == 7 && name.get() == nameBefore && description.get() == descriptionBefore &&
                std::wcscmp(name.get(), L"preset name") == 0,
            "GetExtMenuDescription leaves the out values as passed");
  }
  for (const auto& [what, size, get] :
       {std::tuple{"DeviceIcon", 48, &::IKernelInformation::get_DeviceIcon},
        std::tuple{"ManufacturerIcon", 32, &::IKernelInformation::get_ManufacturerIcon}}) {
    ComPtr<IPictureDisp> first, second;
    const HRESULT hr1 = (k->*get)(first.out());
    const HRESULT hr2 = (k->*get)(second.out());
    short type = 0;
    const int width = iconWidth(first.get(), &type);
    r.check(hr1 == S_OK && type == PICTYPE_ICON && width == size,
            std::string(what) + ": icon picture of " + std::to_string(size) + " pixels",
            hex(hr1) + " width " + std::to_string(width));
    r.check(hr2 == S_OK && second && first.get() != second.get(), std::string(what) + ": a new picture per call");
  }
  // Late binding through the host's description of the interface.
  {
    LPOLESTR name = const_cast<LPOLESTR>(L"DeviceName");
    DISPID id = 0;
    HRESULT hr = k->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    com::Variant result;
    DISPPARAMS none{};
    if (SUCCEEDED(hr))
      hr = k->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result.get(), nullptr, nullptr);
    r.check(SUCCEEDED(hr) && result.get()->vt == VT_BSTR &&
                std::wstring(result.get()->bstrVal) == L"Vantorel M / QLR 2xx / V4.xx",
            "DeviceName through IDispatch", hex(hr));
  }
}

// A second copy under another name: ServerName stays, ServerPath follows the
// file that was loaded (its own module, not the program or working folder).
void checkRenamedCopy(const Files& f, Results& r) {
  const std::wstring folder = f.folder + L"\\renamed copy";
  const std::wstring copy = folder + L"\\other_name.dll";
  CreateDirectoryW(folder.c_str(), nullptr);
  if (!r.check(CopyFileW(f.dll.c_str(), copy.c_str(), FALSE) != 0, "copy of the DLL under another name")) return;
  HMODULE module = LoadLibraryW(copy.c_str());
  if (r.check(module != nullptr, "renamed copy loads")) {
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    ComPtr<IClassFactory> factory;
    ComPtr<::IKernelInformation> k;
    if (get && SUCCEEDED(get(guidOf(kClasses[0].clsid), IID_IClassFactory, reinterpret_cast<void**>(factory.out()))))
      factory->CreateInstance(nullptr, IID_IKernelInformation, reinterpret_cast<void**>(k.out()));
    if (r.check(static_cast<bool>(k), "KernelInformation from the renamed copy")) {
      Bstr name, path;
      k->get_ServerName(name.out());
      k->get_ServerPath(path.out());
      r.check(std::wstring(name.get()) == L"QVR9A_0F_0401.dll", "renamed copy: ServerName is the component's name");
      r.check(sameText(path.get(), folder), "renamed copy: ServerPath is the copy's folder", utf8(path.get()));
    }
    k.reset();
    factory.reset();
    FreeLibrary(module);
  }
  DeleteFileW(copy.c_str());
  RemoveDirectoryW(folder.c_str());
}

// ---- type library ----

void checkTypeLibrary(const Files& f, Results& r) {
  ComPtr<ITypeLib> library;
  HRESULT hr = LoadTypeLibEx(f.dll.c_str(), REGKIND_NONE, library.out());
  if (!r.check(SUCCEEDED(hr), "type library loads from the DLL", hex(hr))) return;
  TLIBATTR* attr = nullptr;
  library->GetLibAttr(&attr);
  r.check(attr->guid == guidOf(kLibId), "type library identifier");
  r.check(attr->wMajorVerNum == 1 && attr->wMinorVerNum == 0, "type library version 1.0");
  r.check(attr->lcid == 0x0409, "type library locale 0x0409");
  r.check(attr->syskind == kSysKind, "type library platform", std::to_string(attr->syskind));
  library->ReleaseTLibAttr(attr);
  Bstr name;
  library->GetDocumentation(-1, name.out(), nullptr, nullptr, nullptr);
  r.check(name.get() && std::wstring(name.get()) == L"QVR9A_0F_0401", "type library name",
          utf8(name.get() ? name.get() : L""));
  r.check(library->GetTypeInfoCount() == 4, "type library holds two classes and two interfaces",
          std::to_string(library->GetTypeInfoCount()));

  for (const ClassFacts& c : kClasses) {
    const std::string cname = utf8(c.name);
    ComPtr<ITypeInfo> coclass;
    if (!r.check(SUCCEEDED(library->GetTypeInfoOfGuid(guidOf(c.clsid), coclass.out())), cname + ": coclass present"))
      continue;
    TYPEATTR* ta = nullptr;
    coclass->GetTypeAttr(&ta);
    r.check(ta->typekind == TKIND_COCLASS && (ta->wTypeFlags & TYPEFLAG_FCANCREATE) && ta->cImplTypes == 2,
            cname + ": creatable coclass with two interfaces");
    coclass->ReleaseTypeAttr(ta);
    Bstr className;
    coclass->GetDocumentation(MEMBERID_NIL, className.out(), nullptr, nullptr, nullptr);
    r.check(className.get() && std::wstring(className.get()) == c.name, cname + ": class name");

    // Default interface: ours, dual, no members of its own.
    INT flags = 0;
    HREFTYPE ref = 0;
    ComPtr<ITypeInfo> defaultInterface;
    coclass->GetImplTypeFlags(0, &flags);
    coclass->GetRefTypeOfImplType(0, &ref);
    coclass->GetRefTypeInfo(ref, defaultInterface.out());
    if (r.check(static_cast<bool>(defaultInterface) && (flags & IMPLTYPEFLAG_FDEFAULT),
                cname + ": default interface")) {
      defaultInterface->GetTypeAttr(&ta);
      r.check(ta->guid == guidOf(c.defaultIid) && (ta->wTypeFlags & TYPEFLAG_FDUAL),
              cname + ": default interface identifier, dual");
      defaultInterface->ReleaseTypeAttr(ta);
      ComPtr<ITypeLib> home;
      UINT index = 0;
      defaultInterface->GetContainingTypeLib(home.out(), &index);
      r.check(home.get() == library.get(), cname + ": default interface lives in our library");
      // The vtable half of the dual interface adds nothing to IDispatch.
      HREFTYPE vtableRef = 0;
      ComPtr<ITypeInfo> vtable;
      if (SUCCEEDED(defaultInterface->GetRefTypeOfImplType(-1, &vtableRef)) &&
          SUCCEEDED(defaultInterface->GetRefTypeInfo(vtableRef, vtable.out()))) {
        vtable->GetTypeAttr(&ta);
        r.check(ta->typekind == TKIND_INTERFACE && ta->cFuncs == 0 && ta->cVars == 0,
                cname + ": default interface has no members", std::to_string(ta->cFuncs));
        vtable->ReleaseTypeAttr(ta);
      } else {
        r.check(false, cname + ": vtable half of the default interface");
      }
    }

    // Implemented host interface: a reference into QVRHartComps.
    ComPtr<ITypeInfo> hostInterface;
    coclass->GetRefTypeOfImplType(1, &ref);
    coclass->GetRefTypeInfo(ref, hostInterface.out());
    if (r.check(static_cast<bool>(hostInterface), cname + ": implemented host interface resolves")) {
      hostInterface->GetTypeAttr(&ta);
      r.check(ta->guid == guidOf(c.hostIid), cname + ": implemented interface identifier");
      hostInterface->ReleaseTypeAttr(ta);
      ComPtr<ITypeLib> home;
      UINT index = 0;
      hostInterface->GetContainingTypeLib(home.out(), &index);
      TLIBATTR* homeAttr = nullptr;
      if (home) home->GetLibAttr(&homeAttr);
      r.check(homeAttr && homeAttr->guid == guidOf(kHostCompsLibId),
              cname + ": implemented interface belongs to QVRHartComps (referred to, not copied)");
      if (homeAttr) home->ReleaseTLibAttr(homeAttr);
    }
    ComPtr<ITypeInfo> copy;
    r.check(library->GetTypeInfoOfGuid(guidOf(c.hostIid), copy.out()) == TYPE_E_ELEMENTNOTFOUND,
            cname + ": our library carries no copy of the host interface");
  }
}

// ---- resources, exports, imports ----

void checkResources(const Files& f, Results& r) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(f.dll.c_str(), &ignored);
  std::vector<BYTE> block(size);
  if (!r.check(size > 0 && GetFileVersionInfoW(f.dll.c_str(), 0, size, block.data()), "version resource present"))
    return;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (r.check(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed,
              "fixed version info")) {
    r.check(fixed->dwFileVersionMS == MAKELONG(4, 1) && fixed->dwFileVersionLS == MAKELONG(39, 188),
            "fixed file version 1.4.188.39");
    r.check(fixed->dwProductVersionMS == MAKELONG(4, 1) && fixed->dwProductVersionLS == MAKELONG(188, 0),
            "fixed product version 1.4.0.188");
    r.check(fixed->dwFileOS == VOS__WINDOWS32, "file OS 4 (32-bit Windows)", std::to_string(fixed->dwFileOS));
    r.check(fixed->dwFileType == VFT_DLL, "file type 2 (DLL)");
  }
  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"Korvantis"},      {L"ProductName", L"Vantorel M / QLR 2xx / V4.xx"},
      {L"FileVersion", L"1.04.0188"},      {L"ProductVersion", L"1.4.188.39"},
      {L"InternalName", L"QVR9A_0F_0401"}, {L"OriginalFilename", L"QVR9A_0F_0401.dll"},
      {L"OLESelfRegister", L""},
  };
  for (const auto& [key, expected] : strings) {
    wchar_t* value = nullptr;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    const bool found = VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length);
    const std::wstring got = found && value ? std::wstring(value) : L"<missing>";
    r.check(found && got == expected, "version string " + utf8(key), utf8(got));
  }
  {
    wchar_t* value = nullptr;
    const bool found = VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\LegalCopyright",
                                      reinterpret_cast<void**>(&value), &length);
    r.check(found && value && *value, "version string LegalCopyright present");
  }
  {
    WORD* translation = nullptr;
    const bool found =
        VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length);
    r.check(found && length >= 4 && translation[0] == 0x0409 && translation[1] == 1200, "translation 0x0409 / 1200");
  }

  HMODULE module = LoadLibraryExW(f.dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!r.check(module != nullptr, "DLL opens as a resource file")) return;
  for (const ClassFacts& c : kClasses) {
    HRSRC found = FindResourceW(module, c.iidResource, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    const DWORD bytes = found ? SizeofResource(module, found) : 0;
    const auto* data = found ? static_cast<const unsigned char*>(LockResource(LoadResource(module, found))) : nullptr;
    const GUID iid = guidOf(c.defaultIid);
    const unsigned char lengthField[4] = {16, 0, 0, 0};
    r.check(bytes == 20 && data && std::memcmp(data, lengthField, 4) == 0 && std::memcmp(data + 4, &iid, 16) == 0,
            utf8(c.iidResource) + ": length 16 and the default interface identifier");
  }
  {
    wchar_t text[64] = {};
    const int n = LoadStringW(module, 1000, text, 64);
    r.check(n == 9 && std::wstring(text) == L"KORVANTIS", "string 1000", utf8(text));
  }
  for (const auto& [id, size] : {std::pair{100, 32}, std::pair{101, 48}}) {
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, MAKEINTRESOURCEW(id),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    const auto* dir = found ? static_cast<const unsigned char*>(LockResource(LoadResource(module, found))) : nullptr;
    // GRPICONDIR: reserved, type, count; then 14-byte entries: width,
    // height, colours, reserved, planes, bit count, bytes, id.
    const bool ok =
        dir && dir[4] == 1 && dir[5] == 0 && dir[6] == size && dir[7] == size && dir[12] == 24 && dir[13] == 0;
    r.check(ok, "icon group " + std::to_string(id) + ": one " + std::to_string(size) + "x" + std::to_string(size) +
                    " image, 24 bits, language 0x0409");
  }
  FreeLibrary(module);
}

void checkImage(HMODULE module, Results& r) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto& exportDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::set<std::string> exports;
  if (exportDir.VirtualAddress) {
    const auto* ed = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exportDir.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + ed->AddressOfNames);
    for (DWORD i = 0; i < ed->NumberOfNames; ++i) exports.insert(reinterpret_cast<const char*>(base + names[i]));
    r.check(ed->NumberOfFunctions == 4, "exactly four exported functions", std::to_string(ed->NumberOfFunctions));
  }
  r.check(exports ==
              std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"},
          "exports are the four server entry points");
  const std::set<std::string> system{"KERNEL32.DLL", "USER32.DLL",   "GDI32.DLL", "ADVAPI32.DLL",
                                     "OLE32.DLL",    "OLEAUT32.DLL", "MSVCRT.DLL"};
  const auto& importDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::string foreign;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + importDir.VirtualAddress);
       importDir.VirtualAddress && d->Name; ++d) {
    std::string name = reinterpret_cast<const char*>(base + d->Name);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!system.count(name)) foreign += name + " ";
  }
  r.check(foreign.empty(), "imports only system DLLs", foreign);
}

// ---- the data model through COM ----

// Host objects that fail on purpose, with their own HRESULT and text.
constexpr HRESULT kItemsFailure = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0A01);
constexpr HRESULT kKernelFailure = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0A02);

class FailingItems final : public host::IComponentModel {
 public:
  explicit FailingItems(host::ComponentModelPtr real) : real_(std::move(real)) {}
  Ptr<host::IDDItemList> Items() override { throw com::ComError(kItemsFailure, "item list unavailable"); }
  Ptr<host::IDDErrorLog> ErrorLog() override { return real_->ErrorLog(); }
  Ptr<host::IDDMethodContext> GetMethodContext(const Ptr<host::IDDItem>& o, const std::string& n) override {
    return real_->GetMethodContext(o, n);
  }

 private:
  host::ComponentModelPtr real_;
};

class FailingKernel final : public host::IKernel {
 public:
  explicit FailingKernel(host::KernelPtr real) : real_(std::move(real)) {}
  Ptr<host::IDDVariable> GetVariable(const Ptr<host::IDDItemRef>& ref) override {
    throw com::ComError(kKernelFailure, "no value for " + refhost::refName(ref));
  }
  Ptr<host::IDDItemArray> GetItemArray(const Ptr<host::IDDItemRef>& ref) override { return real_->GetItemArray(ref); }
  Ptr<host::IDDCollection> GetCollection(const Ptr<host::IDDItemRef>& ref) override {
    return real_->GetCollection(ref);
  }
  Ptr<host::IDDMethod> GetMethod(const Ptr<host::IDDItemRef>& ref) override { return real_->GetMethod(ref); }
  Ptr<host::IDDItem> GetArrayElement(const Ptr<host::IDDItemArray>& a, std::int32_t i) override {
    return real_->GetArrayElement(a, i);
  }
  Ptr<host::IDDItem> GetCollectionMember(const Ptr<host::IDDCollection>& c, const std::string& m) override {
    return real_->GetCollectionMember(c, m);
  }

 private:
  host::KernelPtr real_;
};

std::string flipCase(std::string s) {
  for (char& c : s)
    c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                    : static_cast<char>(std::toupper(c));
  return s;
}

void checkDataModel(::IDDDataModel* model, Results& r) {
  // Declaring with empty command and relation lists.
  refhost::Host bare;
  HostClasses bareClasses(bare.factory());
  r.check(bareClasses.registered(), "host classes served from the test program");
  {
    const HRESULT hr = model->InitVariables(serve(bare.componentModel()).get(), nullptr, nullptr);
    r.check(hr == S_OK && !bare.items().empty(), "InitVariables with empty lists declares variables", hex(hr));
    const std::size_t before = bare.items().size();
    model->InitEditDisplays(serve(bare.componentModel()).get(), nullptr, nullptr);
    r.check(bare.items().size() == before, "InitEditDisplays adds nothing");
  }
  // Every declared item went through our COM classes and keeps its name.
  {
    bool named = !bare.items().empty();
    for (const auto& item : bare.items()) named = named && item && !refhost::itemName(item).empty();
    r.check(named, "declared items are named host objects");
  }

  const std::string firstVariable = bare.items().empty() ? "" : refhost::itemName(bare.items().front());
  auto kernel = serve(bare.kernel());
  auto componentModel = serve(bare.componentModel());

  // Names that match nothing leave Obj as it is and return it.
  for (const std::string& name : {std::string("no_such_variable"), flipCase(firstVariable)}) {
    auto var = std::make_shared<refhost::RefVariable>(bare, bare.recorder);
    auto obj = serve(Ptr<host::IDDVariable>(var));
    ::IDDVariable* passed = obj.copy();
    ::IDDVariable* result = nullptr;
    Bstr n(name);
    bare.recorder.clear();
    const HRESULT hr = model->ComputeVarAttrs(kernel.get(), componentModel.get(), n.ref(), &passed, &result);
    r.check(hr == S_OK && passed == obj.get() && result == obj.get() && !var->label && bare.recorder.calls().empty(),
            "ComputeVarAttrs '" + name + "' returns Obj untouched", hex(hr));
    r.check(fromBstr(n) == name, "ComputeVarAttrs leaves Name unchanged");
    if (passed) passed->Release();
    if (result) result->Release();
  }
  // Validity of an unknown name: the flag as the host set it, as an
  // automation boolean.
  for (bool preset : {false, true}) {
    auto var = std::make_shared<refhost::RefVariable>(bare, bare.recorder);
    var->hostValid = preset;
    auto obj = serve(Ptr<host::IDDVariable>(var));
    ::IDDVariable* passed = obj.copy();
    VARIANT_BOOL valid = 1;
    Bstr n("no_such_variable");
    const HRESULT hr = model->ComputeVarValidity(kernel.get(), componentModel.get(), n.ref(), &passed, &valid);
    r.check(hr == S_OK && valid == (preset ? VARIANT_TRUE : VARIANT_FALSE),
            std::string("ComputeVarValidity of an unknown name returns the host's ") + (preset ? "true (-1)" : "false"),
            hex(hr) + " " + std::to_string(valid));
    if (passed) passed->Release();
  }
  // The kinds without items give Obj back unchanged.
  {
    ComPtr<::IDDEditDisplay> display = serve(Ptr<host::IDDEditDisplay>(std::make_shared<host::IDDEditDisplay>()));
    ::IDDEditDisplay* passed = display.copy();
    ::IDDEditDisplay* result = nullptr;
    Bstr n(firstVariable);
    const HRESULT hr = model->ComputeEditDisplayAttrs(kernel.get(), componentModel.get(), n.ref(), &passed, &result);
    r.check(hr == S_OK && passed == display.get() && result == display.get(), "ComputeEditDisplayAttrs returns Obj");
    if (passed) passed->Release();
    if (result) result->Release();
    ComPtr<::IDDWriteAsOne> relation = serve(Ptr<host::IDDWriteAsOne>(std::make_shared<host::IDDWriteAsOne>()));
    ::IDDWriteAsOne* passedRelation = relation.copy();
    ::IDDWriteAsOne* resultRelation = nullptr;
    const HRESULT hr2 = model->ComputeWriteAsOneSpecifier(kernel.get(), componentModel.get(), n.ref(), &passedRelation,
                                                          &resultRelation);
    r.check(hr2 == S_OK && passedRelation == relation.get() && resultRelation == relation.get(),
            "ComputeWriteAsOneSpecifier returns Obj");
    if (passedRelation) passedRelation->Release();
    if (resultRelation) resultRelation->Release();
  }
  // A method name that matches nothing runs nothing and leaves InAbort.
  {
    ::IDDItem* obj = nullptr;
    VARIANT_BOOL inAbort = VARIANT_TRUE;
    Bstr n("no_such_method");
    bare.recorder.clear();
    const HRESULT hr = model->ExecuteMethodBody(kernel.get(), componentModel.get(), n.ref(), &obj, &inAbort);
    r.check(hr == S_OK && inAbort == VARIANT_TRUE && bare.recorder.calls().empty(),
            "ExecuteMethodBody of an unknown name does nothing", hex(hr));
  }
  // GetCompilerAttrs: a new, empty collection on every call.
  {
    ComPtr<::IDDObjectCollection> a, b;
    const HRESULT hr1 = model->GetCompilerAttrs(a.out());
    const HRESULT hr2 = model->GetCompilerAttrs(b.out());
    LONG countA = -1, countB = -1;
    if (a) a->get_Count(&countA);
    if (b) b->get_Count(&countB);
    r.check(hr1 == S_OK && hr2 == S_OK && a && b && a.get() != b.get() && countA == 0 && countB == 0,
            "GetCompilerAttrs returns a new empty collection per call");
  }

  // A failing host call fails the operation with the host's HRESULT and text.
  {
    takeErrorText();
    auto failing = serve(Ptr<host::IComponentModel>(std::make_shared<FailingItems>(bare.componentModel())));
    const HRESULT hr = model->InitVariables(failing.get(), nullptr, nullptr);
    const std::string text = takeErrorText();
    r.check(hr == kItemsFailure && text == "item list unavailable",
            "a failed host call becomes the operation's HRESULT and error text", hex(hr) + " '" + text + "'");
  }
  {
    auto failingKernel = serve(Ptr<host::IKernel>(std::make_shared<FailingKernel>(bare.kernel())));
    std::string failedOn, text;
    HRESULT failure = S_OK;
    for (const auto& item : bare.items()) {
      const std::string name = refhost::itemName(item);
      auto var = std::make_shared<refhost::RefVariable>(bare, bare.recorder);
      auto obj = serve(Ptr<host::IDDVariable>(var));
      ::IDDVariable* passed = obj.copy();
      ::IDDVariable* result = nullptr;
      Bstr n(name);
      const HRESULT hr = model->ComputeVarAttrs(failingKernel.get(), componentModel.get(), n.ref(), &passed, &result);
      if (passed) passed->Release();
      if (result) result->Release();
      if (FAILED(hr)) {
        failure = hr;
        failedOn = name;
        text = takeErrorText();
        break;
      }
    }
    r.check(failure == kKernelFailure && text.rfind("no value for ", 0) == 0,
            "a variable that reads another fails with the kernel's HRESULT and text",
            failedOn + ": " + hex(failure) + " '" + text + "'");
  }
}

// ---- commands, menus, relations, arrays and collections through COM ----

template <class I>
ComPtr<I> createHostObject(REFCLSID clsid, HRESULT* result) {
  ComPtr<I> p;
  *result = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(I), reinterpret_cast<void**>(p.out()));
  return p;
}

// The host's classes the component creates for these kinds.
void checkItemClasses(Results& r) {
  struct Creatable {
    const char* name;
    const CLSID* clsid;
    IID iid;
  };
  const Creatable classes[] = {
      {"DDTransaction", &CLSID_DDTransaction, __uuidof(::IDDTransaction)},
      {"DDDataItemList", &CLSID_DDDataItemList, __uuidof(::IDDDataItemList)},
      {"DDDataItem", &CLSID_DDDataItem, __uuidof(::IDDDataItem)},
      {"DDResponseCodeList", &CLSID_DDResponseCodeList, __uuidof(::IDDResponseCodeList)},
      {"DDResponseCode", &CLSID_DDResponseCode, __uuidof(::IDDResponseCode)},
      {"DDRelationItemList", &CLSID_DDRelationItemList, __uuidof(::IDDRelationItemList)},
      {"DDMenuItemList", &CLSID_DDMenuItemList, __uuidof(::IDDMenuItemList)},
      {"DDMenuItem", &CLSID_DDMenuItem, __uuidof(::IDDMenuItem)},
  };
  for (const Creatable& c : classes) {
    ComPtr<IUnknown> object;
    const HRESULT hr =
        CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, reinterpret_cast<void**>(object.out()));
    r.check(SUCCEEDED(hr) && object, std::string(c.name) + " created, answering its item interface", hex(hr));
  }
}

// The component adds every data item with Before = 1 and relies on the
// host putting it in front; (0, 0) appends.
void checkDataItemOrder(refhost::Host& host, Results& r) {
  auto list = std::make_shared<refhost::RefDataItemList>(host.recorder);
  ComPtr<::IDDDataItemList> view = serve(Ptr<host::IDDDataItemList>(list));
  HRESULT failed = S_OK;
  for (const auto& [constant, before] : {std::pair<SHORT, LONG>{1, 1}, {2, 1}, {3, 0}}) {
    HRESULT hr = S_OK;
    ComPtr<::IDDDataItem> item = createHostObject<::IDDDataItem>(CLSID_DDDataItem, &hr);
    if (SUCCEEDED(hr)) hr = item->put_Constant(constant);
    if (SUCCEEDED(hr)) hr = view->Add(item.get(), before, 0);
    if (FAILED(hr)) failed = hr;
  }
  std::vector<int> order;
  for (const auto& item : list->items) order.push_back(item && item->constant ? *item->constant : -1);
  r.check(failed == S_OK && order == std::vector<int>{2, 1, 3},
          "DDDataItemList.Add through COM: Before = 1 in front, (0, 0) appended", hex(failed));
}

template <class P>
using ComputeOp = Ptr<P> (host::IDDDataModel::*)(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                 const std::string&, Ptr<P>&);

// Computes a declared item through COM: the host's own object must come
// back as Obj and as the result, filled.
template <class P, class Ref, class Filled>
void checkComputedThrough(const char* operation, host::IDDDataModel& model, ComputeOp<P> op, refhost::Host& host,
                          const Ptr<Ref>& declared, Filled filled, Results& r) {
  const std::string what = std::string(operation) + " through COM";
  if (!r.check(declared != nullptr, what + ": an item of that kind is declared")) return;
  Ptr<P> obj = declared;
  Ptr<P> result;
  std::string error;
  try {
    result = (model.*op)(host.kernel(), host.componentModel(), declared->base.name(), obj);
  } catch (const std::exception& e) {
    error = e.what();
  }
  r.check(error.empty() && obj == declared && result == declared && filled(*declared),
          what + " fills the host's object and returns it as Obj", declared->base.name() + " " + error);
}

// No method has a validity rule: the answer is the flag the host holds.
void checkMethodValidity(host::IDDDataModel& model, refhost::Host& host, Results& r) {
  auto method = host.method("Restart_Device");
  if (!r.check(method != nullptr, "ComputeMethodValidity through COM: the method is declared")) return;
  for (bool preset : {false, true}) {
    method->valid.reset();
    method->hostValid = preset;
    Ptr<host::IDDMethod> obj = method;
    std::string error;
    bool valid = !preset;
    try {
      valid = model.ComputeMethodValidity(host.kernel(), host.componentModel(), "Restart_Device", obj);
    } catch (const std::exception& e) {
      error = e.what();
    }
    r.check(error.empty() && valid == preset && obj == method,
            std::string("ComputeMethodValidity through COM returns the host's ") + (preset ? "true" : "false"), error);
  }
}

void checkItemKinds(::IDDDataModel* model, Results& r) {
  const auto portable = comDataModel(ComPtr<::IDDDataModel>(model));
  refhost::Host host;
  HostClasses classes(host.factory());
  if (!r.check(classes.registered(), "host classes served again for the other item kinds")) return;
  checkItemClasses(r);
  checkDataItemOrder(host, r);

  std::string error;
  try {
    host.initAll(*portable);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!r.check(error.empty(), "every Init operation through COM", error)) return;
  auto first = [&](host::ItemKind kind) {
    for (const auto& item : host.items())
      if (refhost::refKind(refhost::itemRefOf(item)) == kind) return refhost::itemName(item);
    return std::string();
  };
  using Model = host::IDDDataModel;
  using K = host::ItemKind;
  checkComputedThrough<host::IDDCommand>(
      "ComputeCmdAttrs", *portable, &Model::ComputeCmdAttrs, host, host.command(first(K::Command)),
      [](const refhost::RefCommand& c) { return c.number && !c.transactions->transactions.empty(); }, r);
  checkComputedThrough<host::IDDMenu>(
      "ComputeMenuAttrs", *portable, &Model::ComputeMenuAttrs, host, host.menu(first(K::Menu)),
      [](const refhost::RefMenu& m) { return m.items != nullptr; }, r);
  checkComputedThrough<host::IDDRefreshRelation>(
      "ComputeRefreshSpecifier", *portable, &Model::ComputeRefreshSpecifier, host,
      host.refreshRelation(first(K::RefreshRelation)),
      [](const refhost::RefRefreshRelation& x) { return x.refreshed && x.triggers; }, r);
  checkComputedThrough<host::IDDUnitRelation>(
      "ComputeUnitSpecifier", *portable, &Model::ComputeUnitSpecifier, host, host.unitRelation(first(K::UnitRelation)),
      [](const refhost::RefUnitRelation& u) { return u.unitVariableWritten && u.unitItems; }, r);
  checkComputedThrough<host::IDDItemArray>(
      "ComputeArrayAttrs", *portable, &Model::ComputeArrayAttrs, host, host.itemArray(first(K::ItemArray)),
      [](const refhost::RefItemArray& a) { return a.elements && !a.elements->elements.empty(); }, r);
  checkComputedThrough<host::IDDCollection>(
      "ComputeCollectionAttrs", *portable, &Model::ComputeCollectionAttrs, host, host.collection(first(K::Collection)),
      [](const refhost::RefCollection& c) { return c.members && !c.members->members.empty(); }, r);
  // The one method with a help text and a class: texts beyond ASCII and all
  // eleven class flags cross the boundary.
  checkComputedThrough<host::IDDMethod>(
      "ComputeMethodAttrs", *portable, &Model::ComputeMethodAttrs, host, host.method("__QVR__ResetCCFMethod"),
      [](const refhost::RefMethod& m) {
        std::array<std::optional<bool>, 11> flags;
        flags.fill(false);
        flags[9] = true;
        return m.label == "|en|Clear Configuration Changed Flag|de|L\u00f6schen des Konfigurationsmerkers" && m.help &&
               m.help->rfind("|en|Clear the Configuration Changed Flag of the device.", 0) == 0 &&
               m.classFlags == flags;
      },
      r);
  checkMethodValidity(*portable, host, r);
}

}  // namespace

bool Results::check(bool ok, const std::string& what, const std::string& detail) {
  if (ok) {
    ++passed_;
    if (verbose) std::printf("ok: %s\n", what.c_str());
  } else {
    ++failed_;
    std::printf("FAIL: %s%s%s\n", what.c_str(), detail.empty() ? "" : " -- ", detail.c_str());
  }
  return ok;
}

Files filesBesideProgram() {
  std::wstring self(MAX_PATH * 4, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  Files f;
  f.folder = folderOf(self);
  f.dll = f.folder + L"\\QVR9A_0F_0401.dll";
  f.hostTypes = f.folder + L"\\QVRHartTypes.tlb";
  f.hostComps = f.folder + L"\\QVRHartComps.tlb";
  return f;
}

void runChecks(const Files& f, Results& r) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    r.check(false, "CoInitializeEx");
    return;
  }
  checkStandInIdentifiers(r);
  if (!registerHostLibraries(f, r)) return;
  const auto hostBefore = hostKeys();
  for (const auto& [key, value] : hostBefore) r.check(value.has_value(), "host registration present: " + utf8(key));
  for (const std::wstring& key : ourKeys()) r.check(!regKeyExists(key), "not registered before: " + utf8(key));

  const DWORD registered = regsvr32(f.dll, false);
  if (!r.check(registered == 0, "regsvr32 registers the DLL", std::to_string(registered))) return;
  checkRegistered(f, r);
  r.check(hostKeys() == hostBefore, "registration leaves the host library's keys as they were");

  // Keep the DLL loaded while we look at it, whatever COM decides.
  HMODULE module = LoadLibraryW(f.dll.c_str());
  using CanUnload = HRESULT(STDAPICALLTYPE*)();
  auto canUnload = module
                       ? reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")))
                       : nullptr;
  r.check(canUnload != nullptr, "DllCanUnloadNow found");
  if (module) checkImage(module, r);
  if (canUnload) r.check(canUnload() == S_OK, "DllCanUnloadNow S_OK with no objects");

  HRESULT hr = S_OK;
  {
    ComPtr<::IKernelInformation> kernel = createByProgId<::IKernelInformation>(kClasses[0].progId, &hr);
    if (r.check(static_cast<bool>(kernel), "KernelInformation created by ProgID", hex(hr))) {
      if (canUnload) r.check(canUnload() == S_FALSE, "DllCanUnloadNow S_FALSE while KernelInformation lives");
      ComPtr<IUnknown> defaultInterface;
      r.check(SUCCEEDED(kernel->QueryInterface(guidOf(kClasses[0].defaultIid),
                                               reinterpret_cast<void**>(defaultInterface.out()))),
              "KernelInformation answers its default interface");
      ComPtr<::IDDDataModel> wrong = kernel.as<::IDDDataModel>();
      r.check(!wrong, "KernelInformation does not answer IDDDataModel");
      checkIdentity(kernel.get(), folderOf(f.dll), r);
    }
  }
  if (canUnload) r.check(canUnload() == S_OK, "DllCanUnloadNow S_OK after KernelInformation is released");

  {
    ComPtr<::IDDDataModel> model = createByProgId<::IDDDataModel>(kClasses[1].progId, &hr);
    if (r.check(static_cast<bool>(model), "DDDataModel created by ProgID", hex(hr))) {
      if (canUnload) r.check(canUnload() == S_FALSE, "DllCanUnloadNow S_FALSE while DDDataModel lives");
      ComPtr<IUnknown> defaultInterface;
      r.check(SUCCEEDED(model->QueryInterface(guidOf(kClasses[1].defaultIid),
                                              reinterpret_cast<void**>(defaultInterface.out()))),
              "DDDataModel answers its default interface");
      checkDataModel(model.get(), r);
      checkItemKinds(model.get(), r);
    }
  }
  if (canUnload) r.check(canUnload() == S_OK, "DllCanUnloadNow S_OK after DDDataModel is released");
  {
    // A server lock keeps the DLL alive without objects.
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    ComPtr<IClassFactory> factory;
    if (get && SUCCEEDED(get(guidOf(kClasses[1].clsid), IID_IClassFactory, reinterpret_cast<void**>(factory.out())))) {
      factory->LockServer(TRUE);
      factory.reset();
      const HRESULT locked = canUnload();
      get(guidOf(kClasses[1].clsid), IID_IClassFactory, reinterpret_cast<void**>(factory.out()));
      factory->LockServer(FALSE);
      factory.reset();
      r.check(locked == S_FALSE && canUnload() == S_OK, "LockServer holds the DLL until unlocked");
    } else {
      r.check(false, "DllGetClassObject gives the DDDataModel class factory");
    }
    ComPtr<IUnknown> none;
    r.check(get && get(guidOf(kLibId), IID_IClassFactory, reinterpret_cast<void**>(none.out())) ==
                       CLASS_E_CLASSNOTAVAILABLE,
            "DllGetClassObject refuses other class identifiers");
  }
  r.check(malformedBooleans() == 0, "every boolean the component passed was 0 or -1",
          std::to_string(malformedBooleans()));
  r.check(liveServers() == 0, "the component released every host object", std::to_string(liveServers()));

  checkTypeLibrary(f, r);
  checkResources(f, r);
  checkRenamedCopy(f, r);
  if (module) FreeLibrary(module);

  const DWORD unregistered = regsvr32(f.dll, true);
  r.check(unregistered == 0, "regsvr32 /u unregisters the DLL", std::to_string(unregistered));
  for (const std::wstring& key : ourKeys()) r.check(!regKeyExists(key), "removed by unregistering: " + utf8(key));
  r.check(hostKeys() == hostBefore, "unregistering leaves the host library's keys as they were");
  CoUninitialize();
}

int runDump(const Files& f, const DumpState& state) {
  try {
    ServerInUse server(f);
    refhost::Host host;
    applyState(host, state);
    HostClasses classes(host.factory());
    auto model = comDataModel(server.createDataModel());
    host.initAll(*model);
    const std::string out = refhost::dumpJson(host, *model).dump(2) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvr_com_wintest: %s\n", e.what());
    return 1;
  }
}

}  // namespace qvr::comtest
