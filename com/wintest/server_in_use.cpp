#include "com/wintest/server_in_use.hpp"

#include <cstdio>
#include <stdexcept>

#include "session/assignments.hpp"

namespace qvr::comtest {

namespace {

DWORD runProgram(std::wstring commandLine) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 0xFFFFFFFF;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

std::string hex(HRESULT hr) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08lX", static_cast<unsigned long>(hr));
  return b;
}

}  // namespace

DWORD regsvr32(const std::wstring& dll, bool unregister) {
  return runProgram(std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" + dll + L"\"");
}

ServerInUse::ServerInUse(const Files& files) : dll_(files.dll) {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) throw std::runtime_error("CoInitializeEx failed: " + hex(hr));
  const DWORD registered = regsvr32(dll_, false);
  if (registered != 0) {
    CoUninitialize();
    throw std::runtime_error("regsvr32 failed: " + std::to_string(registered));
  }
}

ServerInUse::~ServerInUse() {
  regsvr32(dll_, true);
  CoUninitialize();
}

com::ComPtr<::IDDDataModel> ServerInUse::createDataModel() const {
  CLSID clsid{};
  com::ComPtr<::IDDDataModel> model;
  HRESULT hr = CLSIDFromProgID(L"QVR9A_0F_0401.DDDataModel", &clsid);
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(::IDDDataModel),
                          reinterpret_cast<void**>(model.out()));
  if (!model) throw std::runtime_error("cannot create QVR9A_0F_0401.DDDataModel: " + hex(hr));
  return model;
}

void applyState(refhost::Host& host, const DumpState& state) {
  for (const std::string& s : state.sets) {
    auto assignment = tool::parseAssignment(s);
    if (!assignment) throw std::invalid_argument("malformed --set '" + s + "': expected VAR=VALUE");
    host.setValue(assignment->first, assignment->second);
  }
  for (const std::string& m : state.missing) host.missing.insert(m);
  for (const std::string& d : state.dropElements) {
    auto element = tool::parseElement(d);
    if (!element) throw std::invalid_argument("malformed --drop-element '" + d + "': expected ARRAY:INDEX");
    host.droppedElements.insert(*element);
  }
  for (const std::string& d : state.dropMembers) {
    auto member = tool::parseMember(d);
    if (!member) throw std::invalid_argument("malformed --drop-member '" + d + "': expected COLLECTION:MEMBER");
    host.droppedMembers.insert(*member);
  }
}

}  // namespace qvr::comtest
