// JSON views of what the component wrote into the reference host's objects.
#pragma once

#include <nlohmann/json.hpp>

#include "refhost/host.hpp"

namespace qvr::refhost {

// A variable object as written: keys are the host operation names; an
// attribute never written is absent, a flag never written is null.
nlohmann::json variableJson(const RefVariable& var);

// The other kinds as written, keys again the host operation names; an
// attribute never written is absent, a reference written empty is null.
nlohmann::json commandJson(const RefCommand& command);
nlohmann::json menuJson(const RefMenu& menu);
nlohmann::json refreshRelationJson(const RefRefreshRelation& relation);
nlohmann::json unitRelationJson(const RefUnitRelation& relation);
nlohmann::json itemArrayJson(const RefItemArray& array);
nlohmann::json collectionJson(const RefCollection& collection);

// Adds, beside every text attribute (Label, Help, Description,
// ConstantUnit) anywhere in `out`, the text a host shows in one language
// under the key "<attribute>[<lang>]".
void addLanguage(nlohmann::json& out, const std::string& lang);

// {"items": [{"name", "kind"}...], "commandList": [...], "relationList": [...]}
nlohmann::json itemsJson(const Host& host);

// Every declared item with its computed attributes, in declaration order,
// grouped by kind; commands and menus also show the texts they logged
// ("errorLog"). A host failure while computing an item shows as
// {"name", "error"}.
nlohmann::json dumpJson(Host& host, host::IDDDataModel& model);

}  // namespace qvr::refhost
