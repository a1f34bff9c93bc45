// The response codes of all commands. Help is empty for every code.
#include "commands/response_codes.hpp"

#include <algorithm>

namespace qvr::commands {

bool Carriers::carries(std::int32_t command) const {
  const bool listed = std::find(commands.begin(), commands.end(), command) != commands.end();
  switch (rule) {
    case Rule::All:
      return true;
    case Rule::Only:
      return listed;
    case Rule::AllExcept:
      return !listed;
  }
  return false;
}

const std::vector<ResponseCodeRow>& responseCodeTable() {
  using enum ResponseType;
  static const std::vector<ResponseCodeRow> rows = {
      {0, Success, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn",
       allCommands()},
      {2, DataEntryError, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu",
       only({6, 44, 108, 109, 142, 174, 175})},
      {3, DataEntryError, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu",
       only({34, 40, 59, 175})},
      {4, DataEntryError, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu",
       only({34, 40, 59, 175})},
      {5, MiscError,
       "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|tadasiku "
       "tuusinnsaremasenndesita",
       allExcept({0, 1, 2, 3, 12, 13, 14, 15, 16, 38, 42, 48})},
      {6, MiscError,
       "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu era-",
       allExcept({142, 174, 175})},
      {7, ModeError,
       "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do",
       only({6, 17, 18, 19, 34, 38, 40, 44, 59, 108, 109, 175})},
      {8, DataEntryWarning,
       "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita", only({1, 2, 3})},
      {8, MiscWarning,
       "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|tikai "
       "ataini seltutosimasu",
       only({34})},
      {8, DataEntryWarning,
       "Update In progress|fr|Mise à jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu", only({48})},
      {8, DataEntryWarning, "Set to nearest possible value", only({175})},
      {9, DataEntryError, "Invalid value selection", only({175})},
      {11, ModeError,
       "In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu",
       only({40})},
      {16, ModeError, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu",
       allExcept({142, 174})},
  };
  return rows;
}

std::vector<const ResponseCodeRow*> responseCodesOf(std::int32_t command) {
  std::vector<const ResponseCodeRow*> codes;
  for (const auto& row : responseCodeTable())
    if (row.carriers.carries(command)) codes.push_back(&row);
  return codes;
}

}  // namespace qvr::commands
