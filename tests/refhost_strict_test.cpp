// The reference host takes only its own objects: every operation that is
// handed an object (an element added to a list, a reference, a type, an
// entry, …) refuses an object another host made, and an empty reference
// where something must be, with a HostError naming the operation, and the
// call is still recorded. Every such operation comes from
// host/operations.def, so a new one is covered here without a new line.
// And a failure in what the host computes on its own reaches the caller.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/fixture.hpp"

namespace {

namespace host = qvr::host;
namespace refhost = qvr::refhost;
using host::Ptr;

// An object of interface I made by some other host: it answers nothing.
template <class I>
class Foreign;
#define QVR_TYPE(K, n) ::qvr::host::In<QVR_KIND(K)>
#define QVR_INTERFACE(I)                          \
  template <>                                     \
  class Foreign<host::I> final : public host::I { \
   public:
#define QVR_OP(I, Kind, Name, Id, Ret, ...) \
  QVR_RESULT(Ret) Name(QVR_LIST(QVR_TYPE, __VA_ARGS__)) override { return QVR_RESULT(Ret)(); }
#define QVR_END(I) \
  }                \
  ;
#include "host/operations.def"
#undef QVR_TYPE

// The interface an argument of kind K refers to, void for a value.
template <class K>
struct Referred {
  using Type = void;
};
template <class K>
requires requires { typename K::Type; }
struct Referred<K> {
  using Type = typename K::Type;
};
template <>
struct Referred<host::sig::PromptList> {
  using Type = host::IDDObjectCollection;
};
template <class K>
constexpr bool isObject = !std::is_void_v<typename Referred<K>::Type>;

// The argument a case passes: for an object a foreign one or none, for a
// value its default.
template <class K>
auto argument(bool foreign) {
  if constexpr (isObject<K>) {
    using I = typename Referred<K>::Type;
    return foreign ? Ptr<I>(std::make_shared<Foreign<I>>()) : Ptr<I>();
  } else if constexpr (std::is_same_v<K, host::sig::Text> || std::is_same_v<K, host::sig::TextInOut>) {
    return std::string();
  } else {
    return std::remove_cvref_t<host::In<K>>();
  }
}

// The reference host's own object of interface I.
template <class I>
Ptr<I> own(refhost::Host& h);
// (Not every creatable class is handed an object.)
#define QVR_CLASS(Name)                                         \
  template <>                                                   \
  [[maybe_unused]] Ptr<host::IDD##Name> own(refhost::Host& h) { \
    return h.factory().New##Name();                             \
  }
#include "host/operations.def"
template <>
Ptr<host::IDDItemList> own(refhost::Host& h) {
  return h.componentModel()->Items();
}
template <>
Ptr<host::IDDTransactionList> own(refhost::Host& h) {
  return h.factory().NewCommand()->Transactions();
}
template <>
Ptr<host::IKernel> own(refhost::Host& h) {
  return h.kernel();
}
template <>
Ptr<host::IComponentModel> own(refhost::Host& h) {
  return h.componentModel();
}
template <>
Ptr<host::IDDMethodContext> own(refhost::Host& h) {
  return h.componentModel()->GetMethodContext(nullptr, "m");
}

struct Case {
  std::string op;  // "IDDItemList::Add"
  std::function<void(refhost::Host&, bool foreign)> call;
};

template <class I, class... Kinds, class Call>
void addCase(std::vector<Case>& cases, std::string op, Call call) {
  if constexpr ((isObject<Kinds> || ...))
    cases.push_back({std::move(op), [call](refhost::Host& h, bool foreign) {
                       auto object = own<I>(h);
                       call(*object, argument<Kinds>(foreign)...);
                     }});
}

std::vector<Case> operationsTakingObjects() {
  std::vector<Case> cases;
#define QVR_OP(I, Kind, Name, Id, Ret, ...)                                  \
  addCase<host::I QVR_EACH(QVR_KIND_ARG, __VA_ARGS__)>(cases, #I "::" #Name, \
                                                       [](auto& o, const auto&... a) { o.Name(a...); });
#include "host/operations.def"
  return cases;
}

// The operations for which an empty reference is no object at all: an
// element added to a list, what an item is looked up by, a variable's type.
const std::set<std::string> kRefuseEmpty = {
    "IDDItemList::Add",
    "IDDItemList::Item",
    "IDDReferenceList::Add",
    "IDDOutputClass::Add",
    "IDDVariable::Type",
    "IDDArrayElementList::Add",
    "IDDCollectionMemberList::Add",
    "IDDDataItemList::Add",
    "IDDTransactionList::Add",
    "IDDResponseCodeList::Add",
    "IDDMenuItemList::Add",
    "IKernel::GetVariable",
    "IKernel::GetItemArray",
    "IKernel::GetCollection",
    "IKernel::GetMethod",
    "IKernel::GetArrayElement",
    "IKernel::GetCollectionMember",
};

std::string refusal(const Case& k, bool foreign) {
  refhost::Host h;
  try {
    k.call(h, foreign);
  } catch (const host::HostError& e) {
    EXPECT_FALSE(h.recorder.calls().empty());
    if (!h.recorder.calls().empty()) {
      EXPECT_EQ(k.op.substr(k.op.find("::") + 2), h.recorder.calls().back().op) << "the refused call is recorded";
    }
    return e.what();
  }
  return "";
}

TEST(StrictHost, AForeignObjectIsRefusedByEveryOperationNamingIt) {
  std::set<std::string> seen;
  for (const auto& k : operationsTakingObjects()) {
    seen.insert(k.op);
    SCOPED_TRACE(k.op);
    const std::string message = refusal(k, true);
    EXPECT_EQ(message.rfind(k.op + ": not ", 0), 0u) << message;
    EXPECT_NE(message.find(" of this host"), std::string::npos) << message;
  }
  for (const auto& op : {"IDDItemList::Add", "IDDVariableType::EnumEntry", "IDDUnitRelation::UnitVariable",
                         "IKernel::GetCollectionMember", "IDDMethodContext::SendWithStatus",
                         "IDDMethodContext::SetPromptList", "IComponentModel::GetMethodContext"})
    EXPECT_TRUE(seen.count(op)) << op;
}

TEST(StrictHost, AnEmptyReferenceIsRefusedWhereSomethingMustBeAndTakenWhereNothingMayBe) {
  std::set<std::string> covered;
  for (const auto& k : operationsTakingObjects()) {
    SCOPED_TRACE(k.op);
    const std::string message = refusal(k, false);
    if (kRefuseEmpty.count(k.op)) {
      covered.insert(k.op);
      EXPECT_EQ(message, k.op + ": " + message.substr(k.op.size() + 2));
      EXPECT_NE(message.find("expected, none given"), std::string::npos) << message;
    } else {
      EXPECT_EQ(message, "");
    }
  }
  EXPECT_EQ(covered, kRefuseEmpty);
}

// What the host computes on its own before it answers (a variable, an
// array, a collection it is asked for) fails: the look-up still answers
// with the item, and the failure is kept where the one who asked sees it.
TEST(StrictHost, AFailureWhileTheHostPreparesAnItemIsKeptForTheCaller) {
  struct Prepared {
    const char* name;
    host::ItemKind kind;
    std::function<bool(qvr::testing::Component&, const Ptr<host::IDDItemRef>&)> ask;
  };
  const Prepared cases[] = {
      {"parTankShape", host::ItemKind::Variable,
       [](auto& c, const auto& ref) { return c.host.kernel()->GetVariable(ref) != nullptr; }},
      {"format_table", host::ItemKind::ItemArray,
       [](auto& c, const auto& ref) { return c.host.kernel()->GetItemArray(ref) != nullptr; }},
      {"var_collection_level_1", host::ItemKind::Collection,
       [](auto& c, const auto& ref) { return c.host.kernel()->GetCollection(ref) != nullptr; }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    qvr::testing::Component c;
    auto ref = c.host.factory().NewItemRef();
    ref->Init(k.name, k.kind);
    // The look-up itself is recorded; the next host call, inside the
    // computation, fails.
    c.host.recorder.failAfterCalls = 1;
    EXPECT_TRUE(k.ask(c, ref));
    ASSERT_EQ(c.host.preparationFailures.size(), 1u);
    EXPECT_EQ(c.host.preparationFailures[0].rfind(std::string("computing ") + k.name + ": injected failure", 0), 0u)
        << c.host.preparationFailures[0];
  }
}

}  // namespace
