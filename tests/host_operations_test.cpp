// host/operations.def against the host's type library source
// (com/idl/QVRHartTypes.idl) and the creatable classes of
// com/idl/QVRHartComps.idl: the same interfaces in the same order, each
// with the same members in the same (vtable) order, each member of the same
// kind, dispatch identifier, name and parameter types. The IDL is what
// hosts build against; the table is what the component, the COM adapters,
// the Wine test host and the reference host are made from.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/signature.hpp"

namespace {

struct Interface {
  std::string name;
  std::vector<std::string> members;  // "propget id(2) Name([in] long, [out, retval] BSTR*)"
};

std::string attributesOf(const std::string& kind) {
  if (kind == "Get") return "propget";
  if (kind == "Put") return "propput";
  if (kind == "PutRef") return "propputref";
  if (kind == "HiddenGet") return "propget, restricted, hidden";
  return "";
}

template <class K>
std::string inParam() {
  const std::string idl = K::idl;
  return idl[0] == '[' ? idl : "[in] " + idl;
}

template <class K>
std::string resultParam() {
  if constexpr (std::is_same_v<K, qvr::host::sig::None>)
    return "";
  else
    return std::string("[out, retval] ") + K::idl + "*";
}

std::string member(const std::string& kind, int id, const std::string& name, std::vector<std::string> params,
                   const std::string& result) {
  if (!result.empty()) params.push_back(result);
  std::string text = attributesOf(kind);
  if (!text.empty()) text += ' ';
  text += "id(";
  text += std::to_string(id);
  text += ") " + name + "(";
  for (std::size_t i = 0; i < params.size(); ++i) text += (i ? ", " : "") + params[i];
  return text + ")";
}

std::vector<Interface> fromTable() {
  std::vector<Interface> out;
#define QVR_INTERFACE(I) out.push_back({#I, {}});
#define QVR_IN_PARAM(K, n) inParam<QVR_KIND(K)>()
#define QVR_ROW(I, Kind, Name, Id, Ret, ...) \
  out.back().members.push_back(              \
      member(#Kind, Id, #Name, {QVR_LIST(QVR_IN_PARAM, __VA_ARGS__)}, resultParam<QVR_KIND(Ret)>()));
#define QVR_OP QVR_ROW
#define QVR_COM_OP QVR_ROW
#include "host/operations.def"
#undef QVR_ROW
#undef QVR_IN_PARAM
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The IDL without comments, with every run of white space one blank.
std::string normalised(std::string text) {
  text = std::regex_replace(text, std::regex("//[^\n]*"), "");
  text = std::regex_replace(text, std::regex("\\s+"), " ");
  return text;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  const auto e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Splits at commas outside brackets.
std::vector<std::string> splitTop(const std::string& s) {
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  for (char c : s) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!trim(current).empty()) out.push_back(trim(current));
  return out;
}

// "[propget, id(2)] HRESULT Name([in] long Index, [out, retval] BSTR* Text)"
// as "propget id(2) Name([in] long, [out, retval] BSTR*)".
std::string memberOf(const std::string& declaration) {
  static const std::regex shape(R"(^\[(.*)\] HRESULT (\w+) ?\((.*)\)$)");
  std::smatch m;
  if (!std::regex_match(declaration, m, shape)) return "unreadable: " + declaration;
  std::string id, attributes;
  for (const auto& a : splitTop(m[1].str())) {
    if (a.rfind("id(", 0) == 0)
      id = a;
    else
      attributes += (attributes.empty() ? "" : ", ") + a;
  }
  std::vector<std::string> params;
  for (const auto& p : splitTop(m[3].str())) params.push_back(trim(p.substr(0, p.find_last_of(' '))));
  std::string text = attributes + (attributes.empty() ? "" : " ") + id + " " + m[2].str() + "(";
  for (std::size_t i = 0; i < params.size(); ++i) text += (i ? ", " : "") + params[i];
  return text + ")";
}

std::vector<Interface> fromIdl(const std::string& path) {
  const std::string text = normalised(readFile(path));
  std::vector<Interface> out;
  static const std::regex interface(R"(interface (\w+) : IDispatch \{([^}]*)\})");
  for (std::sregex_iterator it(text.begin(), text.end(), interface), end; it != end; ++it) {
    Interface i{(*it)[1].str(), {}};
    std::stringstream body((*it)[2].str());
    std::string declaration;
    while (std::getline(body, declaration, ';'))
      if (!trim(declaration).empty()) i.members.push_back(memberOf(trim(declaration)));
    out.push_back(i);
  }
  return out;
}

TEST(HostOperations, TableMatchesTheTypeLibraryInterfaceByInterfaceMemberByMember) {
  const auto idl = fromIdl(QVR_SOURCE_DIR "/com/idl/QVRHartTypes.idl");
  const auto table = fromTable();
  ASSERT_FALSE(idl.empty());
  std::vector<std::string> idlNames, tableNames;
  for (const auto& i : idl) idlNames.push_back(i.name);
  for (const auto& i : table) tableNames.push_back(i.name);
  ASSERT_EQ(tableNames, idlNames);
  for (std::size_t i = 0; i < idl.size(); ++i) EXPECT_EQ(table[i].members, idl[i].members) << idl[i].name;
}

TEST(HostOperations, FactoryMakesEveryCreatableClassOfTheComponentLibrary) {
  const std::string text = normalised(readFile(QVR_SOURCE_DIR "/com/idl/QVRHartComps.idl"));
  std::vector<std::string> idl, table;
  static const std::regex coclass(R"(coclass DD(\w+) \{\})");
  for (std::sregex_iterator it(text.begin(), text.end(), coclass), end; it != end; ++it) idl.push_back((*it)[1]);
#define QVR_CLASS(Name) table.push_back(#Name);
#include "host/operations.def"
  EXPECT_EQ(table, idl);
}

}  // namespace
