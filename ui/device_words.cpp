/*
 * Puts the component's texts into the page's language. pageText keeps the component's own segment
 * for the language when the text has one; otherwise it looks up the English segment in kWords and
 * falls back to the segment chooseSegment picked. hostWord normalises only the text it is given,
 * never the table's rows, and then searches the rows in order for an exact, case-sensitive match.
 * The language's column is chosen by wordIn. pageLabel runs the result of pageText through the
 * same normalising step. kWords is constant, so no call depends on an earlier one.
 */
#include "ui/device_words.hpp"

#include <algorithm>
#include <array>

#include "refhost/langtext.hpp"

namespace qvr::ui {

namespace {

// One row per English text; an empty word keeps the component's text. "en"
// is given only where the component's text is an identifier, not words.
struct Words {
  // Each field is a view of a string literal in kWords. `english` must already be in normalised
  // form (single blanks, none at either end), because only the looked-up text is normalised: a row
  // written with a doubled blank or a line break would never match. An empty column makes hostWord
  // return nothing, so the page keeps the component's text.
  std::string_view english, en, de, fr, es, it, nl;
};

// Searched from the front with find_if, so if two rows have the same English text, only the first
// one is ever used. A new language needs a field in Words and a branch in wordIn.
constexpr std::array kWords = {
    // menus of the trees
    Words{"Online", "", "", "En ligne", "En línea", "", ""},
    Words{"Offline", "", "", "Hors ligne", "Sin conexión", "", ""},
    Words{"Matrix group sel.", "", "", "Sél. groupe matrice", "Sel. grupo matriz", "Sel. gruppo matrice",
          "Matrixgroep kiezen"},
    Words{"Device data", "", "", "Données appareil", "Datos del equipo", "Dati dispositivo", "Apparaatgegevens"},
    // device parameters labelled only in English
    Words{"device name", "", "Gerätename", "nom appareil", "nombre equipo", "nome dispositivo", "apparaatnaam"},
    Words{"order code", "", "Bestellcode", "code commande", "código pedido", "codice ordine", "bestelcode"},
    // observed service values labelled only in English
    Words{"unfilt. distance", "", "ungefilt. Distanz", "dist. non filtrée", "dist. sin filtrar", "dist. non filtrata",
          "ongefilterde afst."},
    Words{"present FEF", "", "aktueller FEF", "FEF actuel", "FEF actual", "FEF attuale", "huidige FEF"},
    // identity variables labelled in English, French and German only
    Words{"Descriptor", "", "", "", "Descriptor", "Descrittore", "Omschrijving"},
    Words{"Message", "", "", "", "Mensaje", "Messaggio", "Bericht"},
    Words{"Date", "", "", "", "Fecha", "Data", "Datum"},
    Words{"Dev id", "", "", "", "Id equipo", "Id dispositivo", "Apparaat-id"},
    Words{"Write protect", "", "", "", "Protección escritura", "Protezione scrittura", "Schrijfbeveiliging"},
    Words{"Universal rev", "", "", "", "Rev. universal", "Rev. universale", "Universele rev."},
    Words{"Fld dev rev", "", "", "", "Rev. equipo campo", "Rev. disp. campo", "Rev. veldapparaat"},
    Words{"Software rev", "", "", "", "Rev. software", "Rev. software", "Software-rev."},
    Words{"Hardware rev", "", "", "", "Rev. hardware", "Rev. hardware", "Hardware-rev."},
    // the device status bits (command 0 and 48), English only
    Words{"Process applied to the primary variable is outside the operating limits of the field device", "",
          "Prozess der Primärvariable außerhalb der Betriebsgrenzen des Feldgeräts",
          "Procédé de la variable primaire hors des limites de fonctionnement de l'appareil",
          "Proceso de la variable primaria fuera de los límites de operación del equipo",
          "Processo della variabile primaria fuori dai limiti operativi del dispositivo",
          "Proces van de primaire variabele buiten de bedrijfsgrenzen van het veldapparaat"},
    Words{"Process applied to the non-primary variable is outside the operating limits of the field device", "",
          "Prozess einer Nicht-Primärvariable außerhalb der Betriebsgrenzen des Feldgeräts",
          "Procédé d'une variable non primaire hors des limites de fonctionnement de l'appareil",
          "Proceso de una variable no primaria fuera de los límites de operación del equipo",
          "Processo di una variabile non primaria fuori dai limiti operativi del dispositivo",
          "Proces van een niet-primaire variabele buiten de bedrijfsgrenzen van het veldapparaat"},
    Words{"Analog output 1 and its digital representation are outside the operating range limits, and not responding "
          "to input",
          "", "Analogausgang 1 und sein Digitalwert außerhalb des Betriebsbereichs, folgen dem Eingang nicht",
          "Sortie analogique 1 et sa valeur numérique hors plage de fonctionnement, ne suivent plus l'entrée",
          "Salida analógica 1 y su valor digital fuera del rango de operación, no siguen la entrada",
          "Uscita analogica 1 e il suo valore digitale fuori campo operativo, non seguono l'ingresso",
          "Analoge uitgang 1 en de digitale waarde buiten het werkbereik, volgen de ingang niet"},
    Words{"Analog output 1 and its digital representation are in fixed mode, and not responsive to input changes", "",
          "Analogausgang 1 und sein Digitalwert im Festwertbetrieb, folgen Eingangsänderungen nicht",
          "Sortie analogique 1 et sa valeur numérique en mode fixe, ne suivent pas les variations de l'entrée",
          "Salida analógica 1 y su valor digital en modo fijo, no siguen los cambios de la entrada",
          "Uscita analogica 1 e il suo valore digitale in modo fisso, non seguono le variazioni dell'ingresso",
          "Analoge uitgang 1 en de digitale waarde in vaste modus, volgen wijzigingen van de ingang niet"},
    Words{"Field device has more status available", "", "Feldgerät hat weitere Statusinformationen",
          "L'appareil a d'autres informations d'état", "El equipo tiene más información de estado",
          "Il dispositivo ha altre informazioni di stato", "Veldapparaat heeft meer statusinformatie"},
    Words{"A reset or self test of the field device has occurred, or power has been removed and reapplied", "",
          "Reset oder Selbsttest des Feldgeräts, oder die Versorgung war unterbrochen",
          "Réinitialisation ou autotest de l'appareil, ou alimentation coupée puis rétablie",
          "Reinicio o autoprueba del equipo, o la alimentación se cortó y se restableció",
          "Reset o autotest del dispositivo, oppure alimentazione interrotta e ripristinata",
          "Reset of zelftest van het veldapparaat, of de voeding was onderbroken"},
    Words{"A modification has been made to the configuration of the field device", "",
          "Die Konfiguration des Feldgeräts wurde geändert", "La configuration de l'appareil a été modifiée",
          "Se ha modificado la configuración del equipo", "La configurazione del dispositivo è stata modificata",
          "De configuratie van het veldapparaat is gewijzigd"},
    Words{"Field device has malfunctioned due to a hardware error or failure", "",
          "Fehlfunktion des Feldgeräts durch Hardwarefehler", "Défaillance de l'appareil due à une erreur matérielle",
          "Fallo del equipo por un error de hardware", "Guasto del dispositivo per un errore hardware",
          "Storing van het veldapparaat door een hardwarefout"},
    // the prompt of the restart (its line breaks do not count)
    Words{"Attention ! Device will be restarted ! Loss of information possible !", "",
          "Achtung! Das Gerät wird neu gestartet! Daten können verloren gehen!",
          "Attention ! L'appareil va redémarrer ! Perte d'informations possible !",
          "¡Atención! ¡El equipo se reiniciará! ¡Posible pérdida de información!",
          "Attenzione! Il dispositivo verrà riavviato! Possibile perdita di informazioni!",
          "Let op! Het apparaat wordt herstart! Informatie kan verloren gaan!"},
    // the methods a person starts by hand
    Words{"Restart Device", "", "Gerät neu starten", "Redémarrer l'appareil", "Reiniciar el equipo",
          "Riavvia dispositivo", "Apparaat herstarten"},
    Words{"Reset Configuration Changed Flag", "", "Konfigurationsmerker zurücksetzen",
          "Réinitialiser l'indicateur de configuration modifiée", "Restablecer indicador de configuración modificada",
          "Azzera flag configurazione modificata", "Vlag configuratie gewijzigd terugzetten"},
    Words{"Clear Configuration Changed Flag", "", "", "Effacer l'indicateur de configuration modifiée",
          "Borrar indicador de configuración modificada", "Cancella flag configurazione modificata",
          "Vlag configuratie gewijzigd wissen"},
    Words{"ReadTableFromDevice_StdLin", "Read table from device", "Tabelle aus dem Gerät lesen",
          "Lire le tableau de l'appareil", "Leer tabla del equipo", "Leggi tabella dal dispositivo",
          "Tabel uit apparaat lezen"},
    Words{"WriteTableToDevice_StdLin", "Write table to device", "Tabelle ins Gerät schreiben",
          "Écrire le tableau dans l'appareil", "Escribir tabla en el equipo", "Scrivi tabella nel dispositivo",
          "Tabel naar apparaat schrijven"},
};

// The text with each run of blanks and line breaks as one blank, none around
// it: labels keep the blanks of a fixed-width display, prompts its lines.
std::string normalised(std::string_view text) {
  // `blank` records that whitespace was skipped since the last kept character. Only space, CR, LF
  // and tab count, so any other whitespace character is kept as it is. For example, "  Dev   id\n"
  // becomes "Dev id", and an empty or all-blank input gives "".
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
      blank = true;
      continue;
    }
    // The single blank is written only before the next kept character and only once something is
    // in `out`, so leading and trailing runs add nothing.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Exact, case-sensitive codes. Any other code gives an empty view, which hostWord treats as "no
// word"; this includes the test language "kt" and "EN".
std::string_view wordIn(const Words& words, std::string_view lang) {
  if (lang == "en") return words.en;
  if (lang == "de") return words.de;
  if (lang == "fr") return words.fr;
  if (lang == "es") return words.es;
  if (lang == "it") return words.it;
  if (lang == "nl") return words.nl;
  return {};
}

}  // namespace

// Normalising first lets a prompt whose lines were broken differently still match its one-line
// row: "Attention !\nDevice will be restarted !…" becomes "Attention ! Device will be restarted
// !…".
std::optional<std::string> hostWord(std::string_view english, std::string_view lang) {
  const std::string key = normalised(english);
  const auto row = std::find_if(kWords.begin(), kWords.end(), [&](const Words& w) { return w.english == key; });
  // Both a missing row and an empty column give nullopt, so callers cannot tell the two apart. The
  // text is copied out of the view of the literal.
  if (row == kWords.end() || wordIn(*row, lang).empty()) return std::nullopt;
  return std::string(wordIn(*row, lang));
}

// For example, take "|en|Dev id|de|…" as the text. With lang "de" a segment is tagged "de", so the
// component's choice stands. With "es" no segment is tagged "es", so the English segment "Dev id"
// is looked up and "Id equipo" is shown. With "fr" the row's column is empty, so the choice
// chooseSegment made for "fr" is returned.
std::string pageText(const std::optional<std::string>& text, const std::string& lang, const std::string& absent) {
  if (!text) return absent;
  std::string shown = refhost::chooseSegment(*text, lang);
  // The test language returns before the segment check, so it never reaches the table.
  if (lang == "kt") return shown;
  const auto segments = refhost::langSegments(*text);
  // The fallback is used only when no segment carries exactly this tag. A segment for the
  // language, even one identical to the English, is kept.
  if (std::any_of(segments.begin(), segments.end(), [&](const auto& s) { return s.tag == lang; })) return shown;
  return hostWord(refhost::chooseSegment(*text, "en"), lang).value_or(shown);
}

// Normalising after the fallback also applies to `absent` and to table words. A label "  Dev id  "
// thus becomes "Dev id" for a message, while pageText keeps the blanks.
std::string pageLabel(const std::optional<std::string>& text, const std::string& lang, const std::string& absent) {
  return normalised(pageText(text, lang, absent));
}

}  // namespace qvr::ui
