// References of command data items: members of element 1 of
// dynamic_variables and elements selected by an index variable, resolved
// each time a command is computed; what is reported when they do not
// resolve, and what ends the call when the host gives nothing where the
// writer needs an object.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

#include "commands/commands.hpp"
#include "support/command_host.hpp"

namespace {

using qvr::testing::CommandHost;
using qvr::testing::shown;
namespace host = qvr::host;
namespace refhost = qvr::refhost;
using List = std::vector<std::string>;

// Kernel look-ups of the last computation, "op arg, arg".
List kernelCalls(const CommandHost& c) {
  List out;
  for (const auto& call : c.host.recorder.calls()) {
    const bool arrayView = call.op == "AsItem" && call.on.rfind("IDDItemArray", 0) == 0;
    if (call.on != "IKernel" && !arrayView) continue;
    std::string line = arrayView ? call.on + " AsItem" : call.op;
    for (const auto& arg : call.args) line.append(" ").append(arg.is_string() ? arg.get<std::string>() : arg.dump());
    out.push_back(line);
  }
  return out;
}

host::Ptr<refhost::RefTransaction> transaction(const host::Ptr<refhost::RefCommand>& command, int number) {
  for (const auto& t : command->transactions->transactions)
    if (t->number == number) return t;
  return nullptr;
}

TEST(CommandReferences, MemberOfElementAsksTheHostInOrder) {
  CommandHost c;
  auto command = c.compute("read_pv");
  EXPECT_EQ(kernelCalls(c), (List{
                                // DIGITAL_VALUE first: the reply is built from its last item
                                "GetItemArray dynamic_variables",
                                "IDDItemArray dynamic_variables AsItem",
                                "GetArrayElement dynamic_variables 1",
                                "GetCollectionMember var_collection_level_1 DIGITAL_VALUE",
                                "GetItemArray dynamic_variables",
                                "IDDItemArray dynamic_variables AsItem",
                                "GetArrayElement dynamic_variables 1",
                                "GetCollectionMember var_collection_level_1 DIGITAL_UNITS",
                            }));
  EXPECT_EQ(shown(transaction(command, 0)->reply),
            (List{"response_code", "device_status", "parCustomerUnit", "parMeasuredValue"}));
  EXPECT_TRUE(c.host.errors.empty());
}

TEST(CommandReferences, ElementByIndexReadsTheIndexBetweenArrayAndElement) {
  CommandHost c;
  c.set("variable_array_index", std::int64_t{36});
  c.compute("read_index_parameter");
  const List calls = kernelCalls(c);
  const List expected = {"GetItemArray variable_array_val", "IDDItemArray variable_array_val AsItem",
                         "GetVariable variable_array_index", "GetArrayElement variable_array_val 36"};
  EXPECT_NE(std::search(calls.begin(), calls.end(), expected.begin(), expected.end()), calls.end());
}

// A host that changes an index variable computes the command again, on a
// fresh object, and gets the element of the new value.
TEST(CommandReferences, ElementsFollowTheIndexValueOfEachComputation) {
  CommandHost c;
  c.set("Lin2index", std::int64_t{212});
  const struct {
    host::Value index;
    const char* element;
  } cases[] = {
      {std::int64_t{35}, "parReset"}, {std::int64_t{36}, "parTankShape"},        {36.0, "parTankShape"},
      {-0.0, "parOperationCode"},     {std::int64_t{965}, "parDetectionWindow"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(qvr::testing::shown(k.index));
    c.set("variable_array_index", k.index);
    auto t = transaction(c.compute("write_index_parameter"), 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(shown(t->request), (List{"variable_array_index [info] [index]", k.element}));
    EXPECT_EQ(shown(t->reply), (List{"response_code", "device_status", k.element}));
    EXPECT_TRUE(c.host.errors.empty());
  }
}

// Every site, reported where its reference cannot resolve: element 1 of
// dynamic_variables gone, and index values without an element. Messages
// come in the order the items are made (request before reply, each list
// from its last item to its first); a member site reports twice.
TEST(CommandReferences, EverySiteIsReportedWithItsSourceLineAndColumn) {
  CommandHost c;
  c.host.droppedElements.insert({"dynamic_variables", 1});
  c.set("format_table_index", std::int64_t{5});
  c.set("variable_array_index", std::int64_t{1});
  c.set("Lin2index", std::int64_t{0});
  const std::string nothing = ": reference evaluates to Nothing";
  auto twice = [&](const std::string& site) { return List{site + nothing, site + nothing}; };
  auto once = [&](const std::string& site) { return List{site + nothing}; };
  auto join = [](std::initializer_list<List> parts) {
    List out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::string univ = R"(00\\02\\0501\\UNIV5)", common = R"(00\\03\\0701\\COMMON7)",
                    device = "9a/0f/0401/Qlr2xx010400", indexed = R"(9a\\0f\\0401\\Qlr2xx010400)";
  const std::map<std::string, List> expected = {
      {"read_pv", join({twice(univ + ": 668,132"), twice(univ + ": 668, 94")})},
      {"read_pv_current_and_percent_range", join({twice(univ + ": 694,131"), twice(univ + ": 694, 94")})},
      {"read_dynamic_variables_and_pv_current",
       join({twice(device + ": 174, 44"), twice(device + ": 173, 44"), twice(device + ": 172, 44")})},
      {"read_pv_sensor_info", join({twice(univ + ": 930, 64"), twice(univ + ": 929,107"), twice(univ + ": 929, 64"),
                                    twice(univ + ": 928,109"), twice(univ + ": 928, 64")})},
      {"read_pv_output_info", join({twice(univ + ": 999, 64"), twice(univ + ": 998,142"), twice(univ + ": 998,100"),
                                    twice(univ + ": 998, 64"), twice(univ + ": 997, 99"), twice(univ + ": 997, 64")})},
      {"write_pv_damping_value", join({twice(common + ": 130, 48"), twice(common + ": 135, 78")})},
      {"enter_exit_fixed_pv_current_mode", join({twice(common + ": 331, 48"), twice(common + ": 335, 78")})},
      {"write_pv_units", join({twice(common + ": 440, 48"), twice(common + ": 445, 78")})},
      {"read_display_format", once(device + ":6452, 39")},
      {"read_index_parameter",
       join({once(indexed + ":  93, 37"), once(indexed + ": 107, 61"), once(indexed + ": 107, 32")})},
      {"write_index_parameter",
       join({once(indexed + ": 156, 45"), once(indexed + ": 164, 45"), once(indexed + ": 173, 61"),
             once(indexed + ": 173, 32"), once(indexed + ": 179, 61"), once(indexed + ": 179, 32")})},
  };
  for (const auto& name : qvr::commands::names()) {
    SCOPED_TRACE(name);
    c.compute(name);
    auto it = expected.find(name);
    EXPECT_EQ(c.host.errors, it == expected.end() ? List{} : it->second);
  }
}

// The data item stays in its list without a reference; the rest of the
// command is built as usual.
TEST(CommandReferences, AnUnresolvedItemKeepsItsPlaceWithoutReference) {
  CommandHost c;
  c.set("format_table_index", std::int64_t{5});
  auto command = c.compute("read_display_format");
  EXPECT_EQ(c.host.errors, List{"9a/0f/0401/Qlr2xx010400:6452, 39: reference evaluates to Nothing"});
  EXPECT_EQ(shown(transaction(command, 0)->reply),
            (List{"response_code", "device_status", "format_table_index", "nothing"}));
  EXPECT_EQ(command->responseCodes->codes.size(), 3u);

  c.host.droppedElements.insert({"dynamic_variables", 1});
  command = c.compute("read_pv");
  EXPECT_EQ(shown(transaction(command, 0)->reply), (List{"response_code", "device_status", "nothing", "nothing"}));
  EXPECT_EQ(c.host.recorder.count("GetCollectionMember", "var_collection_level_1"), 0u);
  EXPECT_EQ(command->responseCodes->codes.size(), 4u);
}

TEST(CommandReferences, AMissingMemberIsReportedOnce) {
  CommandHost c;
  c.host.droppedMembers.insert({"var_collection_level_1", "DIGITAL_UNITS"});
  auto command = c.compute("read_pv");
  EXPECT_EQ(c.host.errors, List{R"(00\\02\\0501\\UNIV5: 668, 94: reference evaluates to Nothing)"});
  EXPECT_EQ(shown(transaction(command, 0)->reply),
            (List{"response_code", "device_status", "nothing", "parMeasuredValue"}));

  command = c.compute("write_pv_units");
  EXPECT_EQ(c.host.errors, (List{R"(00\\03\\0701\\COMMON7: 440, 48: reference evaluates to Nothing)",
                                 R"(00\\03\\0701\\COMMON7: 445, 78: reference evaluates to Nothing)"}));
}

// A member must be a variable; an element selected by index is taken as it
// is.
TEST(CommandReferences, OnlyMembersAreCheckedToBeVariables) {
  CommandHost c;
  for (const auto& m : c.computedCollection("var_collection_level_1")->members->members)
    if (m->name == "DIGITAL_VALUE") {
      m->item = "meas_val_unit";
      m->kind = host::ItemKind::Collection;
    }
  auto command = c.compute("read_pv");
  EXPECT_EQ(c.host.errors, List{R"(00\\02\\0501\\UNIV5: 668,132: reference must evaluate to variable)"});
  EXPECT_EQ(shown(transaction(command, 0)->reply),
            (List{"response_code", "device_status", "parCustomerUnit", "nothing"}));

  for (const auto& e : c.computedArray("format_table")->elements->elements)
    if (e->index == 88) {
      e->item = "meas_val_unit";
      e->kind = host::ItemKind::Collection;
    }
  c.set("format_table_index", std::int64_t{88});
  command = c.compute("read_display_format");
  EXPECT_TRUE(c.host.errors.empty());
  const auto& element = transaction(command, 0)->reply->items.at(3);
  ASSERT_TRUE(element->itemRef);
  EXPECT_EQ(element->itemRef->name, "meas_val_unit");
  EXPECT_EQ(element->itemRef->kind, host::ItemKind::Collection);
}

// An index value selects an element only if an element could have it; any
// other value is an index without element, and the host is not asked.
TEST(CommandReferences, IndexValuesNoElementCouldHaveSelectNone) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    host::Value value;
    bool asked;  // GetArrayElement is called (with this value)
  } cases[] = {
      {"NaN", qvr::testing::kNaN, false},
      {"+inf", inf, false},
      {"-inf", -inf, false},
      {"fraction", 1.5, false},
      {"negative fraction", -0.5, false},
      {"huge real", 1e300, false},
      {"real just above int32", 2147483648.0, false},
      {"real just below int32", -2147483649.0, false},
      {"text", std::string("36"), false},
      {"no value", std::monostate{}, false},
      {"int64 above int32", std::int64_t{2147483648}, false},
      {"int64 below int32", std::int64_t{-2147483649}, false},
      {"int64 far out", std::numeric_limits<std::int64_t>::min(), false},
      {"largest int32", std::int64_t{2147483647}, true},
      {"smallest int32 as real", -2147483648.0, true},
      {"integral real without element", 1.0, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    CommandHost c;
    c.set("Lin2index", std::int64_t{212});
    c.set("variable_array_index", k.value);
    auto command = c.compute("read_index_parameter");
    EXPECT_EQ(c.host.errors, List{R"(9a\\0f\\0401\\Qlr2xx010400:  93, 37: reference evaluates to Nothing)"});
    EXPECT_EQ(c.host.recorder.count("GetArrayElement", "variable_array_val"), k.asked ? 1u : 0u);
    EXPECT_EQ(shown(transaction(command, 1)->reply), (List{"response_code", "device_status", "nothing"}));
    EXPECT_EQ(command->transactions->transactions.size(), 4u);
  }
}

// The component model without an error log, for the one fault that needs a
// host object of its own.
class ModelWithoutErrorLog final : public host::IComponentModel {
 public:
  explicit ModelWithoutErrorLog(host::ComponentModelPtr inner) : inner_(std::move(inner)) {}
  host::Ptr<host::IDDItemList> Items() override { return inner_->Items(); }
  host::Ptr<host::IDDErrorLog> ErrorLog() override { return nullptr; }
  host::Ptr<host::IDDMethodContext> GetMethodContext(const host::Ptr<host::IDDItem>& obj,
                                                     const std::string& name) override {
    return inner_->GetMethodContext(obj, name);
  }

 private:
  host::ComponentModelPtr inner_;
};

// What the writer looks up without a fallback ends the call with a host
// error that names what was missing.
TEST(CommandReferences, AHostLookUpThatGivesNothingEndsTheCallNamingIt) {
  const struct {
    const char* what;
    void (*arrange)(CommandHost&);
    const char* command;
    const char* named;
  } cases[] = {
      {"missing array of a member", [](CommandHost& c) { c.host.missing.insert("dynamic_variables"); }, "read_pv",
       "dynamic_variables"},
      {"missing array of an element", [](CommandHost& c) { c.host.missing.insert("format_table"); },
       "read_display_format", "format_table"},
      {"missing index variable", [](CommandHost& c) { c.host.missing.insert("variable_array_index"); },
       "read_index_parameter", "variable_array_index"},
      {"element that is no collection",
       [](CommandHost& c) {
         for (const auto& e : c.computedArray("dynamic_variables")->elements->elements) {
           e->item = "parTankShape";
           e->kind = host::ItemKind::Variable;
         }
       },
       "read_pv", "AsCollection"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    CommandHost c;
    k.arrange(c);
    try {
      c.compute(k.command);
      ADD_FAILURE() << "no host error";
    } catch (const host::HostError& e) {
      EXPECT_NE(std::string(e.what()).find(k.named), std::string::npos) << e.what();
    }
    EXPECT_TRUE(c.host.errors.empty());
  }

  CommandHost c;
  c.set("format_table_index", std::int64_t{5});
  auto model = std::make_shared<ModelWithoutErrorLog>(c.host.componentModel());
  host::Ptr<host::IDDCommand> obj = std::make_shared<refhost::RefCommand>(c.host.recorder);
  try {
    c.model().ComputeCmdAttrs(c.host.kernel(), model, "read_display_format", obj);
    ADD_FAILURE() << "no host error";
  } catch (const host::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("ErrorLog"), std::string::npos) << e.what();
  }
}

}  // namespace
