// The menu tree a person reads, on a small hand-made description: labels in
// the chosen language, marks, unresolved entries and a menu that opens
// itself again further down.
#include "session/tree.hpp"

#include <gtest/gtest.h>

#include "refhost/host.hpp"

namespace {

namespace host = qvr::host;
using host::ItemKind;
using host::Ptr;

struct Entry {
  const char* name;  // nullptr: an entry whose reference did not resolve
  ItemKind kind;
  bool readOnly;
};

// root: variable a (read-only), menu sub, method m, one unresolved entry.
// sub: menu root again, variable b.
class SmallDescription final : public host::IDDDataModel {
 public:
  explicit SmallDescription(host::IHostObjectFactory& f) : f_(f) {}

  void InitVariables(const host::ComponentModelPtr& m, const host::ReferenceListPtr&,
                     const host::ReferenceListPtr&) override {
    for (const char* n : {"a", "b"}) declare(m, f_.NewVariable(), n, ItemKind::Variable);
  }
  void InitMenus(const host::ComponentModelPtr& m, const host::ReferenceListPtr&,
                 const host::ReferenceListPtr&) override {
    for (const char* n : {"root", "sub"}) declare(m, f_.NewMenu(), n, ItemKind::Menu);
  }
  Ptr<host::IDDVariable> ComputeVarAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                         const std::string& name, Ptr<host::IDDVariable>& obj) override {
    obj->Label(name == "a" ? "|en|level|de|Füllstand" : "|en|distance|de|Distanz");
    return obj;
  }
  Ptr<host::IDDMenu> ComputeMenuAttrs(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string& name,
                                      Ptr<host::IDDMenu>& obj) override {
    const std::vector<Entry> root = {{"a", ItemKind::Variable, true},
                                     {"sub", ItemKind::Menu, false},
                                     {"m", ItemKind::Method, false},
                                     {nullptr, ItemKind::Variable, false}};
    const std::vector<Entry> sub = {{"root", ItemKind::Menu, false}, {"b", ItemKind::Variable, false}};
    obj->Label(name == "root" ? "|en|Top|de|Oben" : "|en|Below");
    obj->Items(f_.NewMenuItemList());
    for (const auto& e : name == "root" ? root : sub) {
      auto item = f_.NewMenuItem();
      Ptr<host::IDDItemRef> ref;
      if (e.name) {
        ref = f_.NewItemRef();
        ref->Init(e.name, e.kind);
      }
      item->ItemRef(ref);
      if (e.readOnly) item->Qualifier(1, true);
      obj->Items()->Add(item, 0, 0);
    }
    return obj;
  }

  // Nothing else exists in this description.
  void InitCommands(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                    const host::ReferenceListPtr&) override {}
  void InitMethods(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                   const host::ReferenceListPtr&) override {}
  void InitRelations(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                     const host::ReferenceListPtr&) override {}
  void InitArrays(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                  const host::ReferenceListPtr&) override {}
  void InitCollections(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                       const host::ReferenceListPtr&) override {}
  void InitEditDisplays(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                        const host::ReferenceListPtr&) override {}
  Ptr<host::IDDVariable> ComputeVarType(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                                        Ptr<host::IDDVariable>& obj) override {
    return obj;
  }
  bool ComputeVarValidity(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                          Ptr<host::IDDVariable>&) override {
    return true;
  }
  Ptr<host::IDDCommand> ComputeCmdAttrs(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                                        Ptr<host::IDDCommand>& obj) override {
    return obj;
  }
  Ptr<host::IDDMethod> ComputeMethodAttrs(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                                          Ptr<host::IDDMethod>& obj) override {
    return obj;
  }
  bool ComputeMethodValidity(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                             Ptr<host::IDDMethod>&) override {
    return true;
  }
  Ptr<host::IDDRefreshRelation> ComputeRefreshSpecifier(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                        const std::string&,
                                                        Ptr<host::IDDRefreshRelation>& obj) override {
    return obj;
  }
  Ptr<host::IDDUnitRelation> ComputeUnitSpecifier(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                  const std::string&, Ptr<host::IDDUnitRelation>& obj) override {
    return obj;
  }
  Ptr<host::IDDItemArray> ComputeArrayAttrs(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                                            Ptr<host::IDDItemArray>& obj) override {
    return obj;
  }
  Ptr<host::IDDCollection> ComputeCollectionAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                  const std::string&, Ptr<host::IDDCollection>& obj) override {
    return obj;
  }
  Ptr<host::IDDEditDisplay> ComputeEditDisplayAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                    const std::string&, Ptr<host::IDDEditDisplay>& obj) override {
    return obj;
  }
  Ptr<host::IDDWriteAsOne> ComputeWriteAsOneSpecifier(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                      const std::string&, Ptr<host::IDDWriteAsOne>& obj) override {
    return obj;
  }
  void ExecuteMethodBody(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                         Ptr<host::IDDItem>&, bool&) override {}
  Ptr<host::IDDObjectCollection> GetCompilerAttrs() override { return f_.NewObjectCollection(); }

 private:
  template <class T>
  void declare(const host::ComponentModelPtr& m, Ptr<T> obj, const char* name, ItemKind kind) {
    auto ref = f_.NewItemRef();
    ref->Init(name, kind);
    obj->ItemRef(ref);
    m->Items()->Add(obj->AsItem());
  }
  host::IHostObjectFactory& f_;
};

TEST(MenuTree, ShowsLabelsMarksAndStopsAtAMenuAlreadyOpen) {
  qvr::refhost::Host h;
  SmallDescription model(h.factory());
  h.initAll(model);

  EXPECT_EQ(qvr::tool::menuTreeText(qvr::tool::menuTree(h, "root", "de")),
            "Oben  root  [menu]\n"
            "  Füllstand  a  [read-only]\n"
            "  Below  sub  [menu]\n"
            "    Oben  root  [menu]  [already open above]\n"
            "    Distanz  b\n"
            "  m  m  [method]\n"
            "  (unresolved)  [unresolved]\n");

  const auto tree = qvr::tool::menuTree(h, "sub", "en");
  ASSERT_EQ(tree["children"].size(), 2u);
  // Opened from "sub", "root" expands once and shows "sub" again unexpanded.
  const auto& root = tree["children"][0];
  EXPECT_EQ(root["label"], "Top");
  ASSERT_EQ(root["children"].size(), 4u);
  EXPECT_EQ(root["children"][1]["name"], "sub");
  EXPECT_TRUE(root["children"][1]["loop"].get<bool>());
  EXPECT_FALSE(root["children"][1].contains("children"));
}

}  // namespace
