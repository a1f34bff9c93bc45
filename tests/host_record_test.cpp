// The reference host's record: each call the component makes on a host
// object once, in order, with its arguments; nothing the host does on its
// own (looking up items, preparing an array, walking its items for output).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fixture.hpp"

namespace {

namespace host = qvr::host;
namespace refhost = qvr::refhost;
using qvr::testing::Component;
using Lines = std::vector<std::string>;

Lines recorded(const refhost::Recorder& r) {
  Lines out;
  for (const auto& call : r.calls()) out.push_back(call.on + "." + call.op + " " + call.args.dump());
  return out;
}

host::Ptr<host::IDDItemRef> named(Component& c, const std::string& name, host::ItemKind kind) {
  auto ref = c.host.factory().NewItemRef();
  ref->Init(name, kind);
  return ref;
}

TEST(HostRecord, EachCallOfTheComponentOnceAndNothingOfTheHostsOwn) {
  using Act = std::function<void(Component&)>;
  struct Case {
    const char* what;
    Act act;  // clears the record once its set-up is done
    Lines expected;
  };
  const Case cases[] = {
      {"an item looked up in the host's list of hundreds",
       [](Component& c) {
         auto ref = named(c, "parTankShape", host::ItemKind::Variable);
         c.host.recorder.clear();
         c.host.componentModel()->Items()->Item(ref);
       },
       {"IComponentModel.Items []", R"(IDDItemList.Item ["parTankShape"])"}},
      {"an item's reference, its name and kind, its typed views",
       [](Component& c) {
         auto item = c.host.componentModel()->Items()->Item(named(c, "parTankShape", host::ItemKind::Variable));
         c.host.recorder.clear();
         auto ref = item->ItemRef();
         ref->Name();
         ref->Kind();
         item->AsVariable();
         item->AsMethod();
         item->AsItemArray();
         item->AsCollection();
       },
       {"IDDItem parTankShape.ItemRef []", "IDDItemRef parTankShape.Name []", "IDDItemRef parTankShape.Kind []",
        "IDDItem parTankShape.AsVariable []", "IDDItem parTankShape.AsMethod []", "IDDItem parTankShape.AsItemArray []",
        "IDDItem parTankShape.AsCollection []"}},
      {"an element of an array the host prepares first",
       [](Component& c) {
         auto array = c.host.kernel()->GetItemArray(named(c, "variable_array_val", host::ItemKind::ItemArray));
         c.host.recorder.clear();
         c.host.kernel()->GetArrayElement(array, 85);
       },
       {R"(IKernel.GetArrayElement ["variable_array_val",85])"}},
      {"a collection's member",
       [](Component& c) {
         auto collection =
             c.host.kernel()->GetCollection(named(c, "var_collection_level_1", host::ItemKind::Collection));
         c.host.recorder.clear();
         c.host.kernel()->GetCollectionMember(collection, "DIGITAL_VALUE")->ItemRef()->Kind();
       },
       {R"(IKernel.GetCollectionMember ["var_collection_level_1","DIGITAL_VALUE"])",
        "IDDItem parMeasuredValue.ItemRef []", "IDDItemRef parMeasuredValue.Kind []"}},
      {"a byte buffer and a collection made, used and passed",
       [](Component& c) {
         c.host.recorder.clear();
         auto buffer = c.host.factory().NewByteBuffer();
         buffer->Size(2);
         buffer->ByteAt(1);
         auto list = c.host.factory().NewObjectCollection();
         list->Count();
         auto x = c.host.componentModel()->GetMethodContext(nullptr, "m");
         x->SetPromptList(list);
         x->SetPromptList(nullptr);
         x->SendWithStatus(38, buffer);
         x->SendWithStatus(38, nullptr);
       },
       {"IHostObjectFactory.NewByteBuffer []", "IDDByteBuffer.Size [2]", "IDDByteBuffer.ByteAt [1]",
        "IHostObjectFactory.NewObjectCollection []", "IDDObjectCollection.Count []",
        R"(IComponentModel.GetMethodContext ["m"])", "IDDMethodContext m.SetPromptList [[]]",
        "IDDMethodContext m.SetPromptList [null]", "IDDMethodContext m.SendWithStatus [38,[0,0]]",
        "IDDMethodContext m.SendWithStatus [38,null]"}},
      {"the host walking its items for output",
       [](Component& c) {
         c.host.recorder.clear();
         refhost::itemsJson(c.host);
         for (const auto& item : c.host.items()) {
           refhost::refKind(refhost::itemRefOf(item));
           refhost::viewsOf(item);
         }
       },
       {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Component c;
    k.act(c);
    EXPECT_EQ(recorded(c.host.recorder), k.expected);
  }
}

// Every object the component asks the factory for is recorded as made.
template <auto New>
bool makes(host::IHostObjectFactory& f) {
  return (f.*New)() != nullptr;
}

TEST(HostRecord, EveryObjectMadeIsRecorded) {
  using F = host::IHostObjectFactory;
  const std::pair<const char*, bool (*)(F&)> news[] = {
      {"NewItemRef", &makes<&F::NewItemRef>},
      {"NewVariable", &makes<&F::NewVariable>},
      {"NewCommand", &makes<&F::NewCommand>},
      {"NewMenu", &makes<&F::NewMenu>},
      {"NewMethod", &makes<&F::NewMethod>},
      {"NewRefreshRelation", &makes<&F::NewRefreshRelation>},
      {"NewUnitRelation", &makes<&F::NewUnitRelation>},
      {"NewItemArray", &makes<&F::NewItemArray>},
      {"NewCollection", &makes<&F::NewCollection>},
      {"NewVariableType", &makes<&F::NewVariableType>},
      {"NewEnumEntry", &makes<&F::NewEnumEntry>},
      {"NewBitEnumEntry", &makes<&F::NewBitEnumEntry>},
      {"NewStatusClass", &makes<&F::NewStatusClass>},
      {"NewOutputClass", &makes<&F::NewOutputClass>},
      {"NewOutputStatus", &makes<&F::NewOutputStatus>},
      {"NewReferenceList", &makes<&F::NewReferenceList>},
      {"NewIndexValueList", &makes<&F::NewIndexValueList>},
      {"NewArrayElementList", &makes<&F::NewArrayElementList>},
      {"NewArrayElement", &makes<&F::NewArrayElement>},
      {"NewCollectionMemberList", &makes<&F::NewCollectionMemberList>},
      {"NewCollectionMember", &makes<&F::NewCollectionMember>},
      {"NewObjectCollection", &makes<&F::NewObjectCollection>},
      {"NewByteBuffer", &makes<&F::NewByteBuffer>},
      {"NewTransaction", &makes<&F::NewTransaction>},
      {"NewDataItemList", &makes<&F::NewDataItemList>},
      {"NewDataItem", &makes<&F::NewDataItem>},
      {"NewResponseCodeList", &makes<&F::NewResponseCodeList>},
      {"NewResponseCode", &makes<&F::NewResponseCode>},
      {"NewRelationItemList", &makes<&F::NewRelationItemList>},
      {"NewMenuItemList", &makes<&F::NewMenuItemList>},
      {"NewMenuItem", &makes<&F::NewMenuItem>},
  };
  refhost::Host h;
  Lines expected;
  for (const auto& [op, make] : news) {
    EXPECT_TRUE(make(h.factory())) << op;
    expected.push_back(std::string("IHostObjectFactory.") + op + " []");
  }
  EXPECT_EQ(recorded(h.recorder), expected);
}

}  // namespace
