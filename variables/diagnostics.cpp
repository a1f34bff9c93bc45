// Error codes and diagnostics: the present and the previous error with the
// shared error table, the raw state words of the measuring algorithm, and
// the commands that clear the previous error and reset the device.
#include "variables/groups.hpp"
#include "variables/rules.hpp"
#include "variables/validity.hpp"

namespace qvr::variables {

namespace {

// The device's error texts as its local display shows them, in English,
// German, French and Italian: the code line (letter and three-digit value)
// and up to three text lines, joined by CR LF. A section that ends with CR LF
// keeps its last display line empty. A translated line is no wider than the
// English line it stands for and, like it, ends with a blank unless it fills
// that width.
constexpr EnumEntryRow kErrors[] = {
    {0, "|en| \r\n \r\n \r\n|de| \r\n \r\n \r\n|fr| \r\n \r\n \r\n|it| \r\n \r\n \r\n"},
    {101,
     "|en|A101 \r\nchecksum error \r\ngeneral reset & new \r\ncalibr.required"
     "|de|A101 \r\nPrüfsum.fehler \r\nTotalreset & neuer \r\nAbgleich nötig"
     "|fr|A101 \r\nerreur checksum\r\nreset général et \r\nréétal. requis"
     "|it|A101 \r\nerrore checksum\r\nreset generale e \r\nnuova taratura"},
    {102,
     "|en|A102 \r\nchecksum error \r\ngeneral reset & new \r\ncalibr.required"
     "|de|A102 \r\nPrüfsum.fehler \r\nTotalreset & neuer \r\nAbgleich nötig"
     "|fr|A102 \r\nerreur checksum\r\nreset général et \r\nréétal. requis"
     "|it|A102 \r\nerrore checksum\r\nreset generale e \r\nnuova taratura"},
    {103,
     "|en|W103 \r\ninitialising - \r\nplease wait \r\n"
     "|de|W103 \r\nInitialisierung\r\nbitte warten\r\n"
     "|fr|W103 \r\ninitialisation \r\npatientez \r\n"
     "|it|W103 \r\ninizializz. - \r\nattendere \r\n"},
    {106,
     "|en|A106 \r\ndownloading \r\nplease wait \r\n"
     "|de|A106 \r\nDownload \r\nbitte warten\r\n"
     "|fr|A106 \r\ntélécharg. \r\npatientez \r\n"
     "|it|A106 \r\ndownload \r\nattendere \r\n"},
    {110,
     "|en|A110 \r\nchecksum error \r\ngeneral reset & new \r\ncalibr.required"
     "|de|A110 \r\nPrüfsum.fehler \r\nTotalreset & neuer \r\nAbgleich nötig"
     "|fr|A110 \r\nerreur checksum\r\nreset général et \r\nréétal. requis"
     "|it|A110 \r\nerrore checksum\r\nreset generale e \r\nnuova taratura"},
    {111,
     "|en|A111 \r\nelectronics defect \r\n \r\n"
     "|de|A111 \r\nElektronik defekt \r\n \r\n"
     "|fr|A111 \r\ndéfaut électronique\r\n \r\n"
     "|it|A111 \r\nguasto elettronica \r\n \r\n"},
    {113,
     "|en|A113 \r\nelectronics defect \r\n \r\n"
     "|de|A113 \r\nElektronik defekt \r\n \r\n"
     "|fr|A113 \r\ndéfaut électronique\r\n \r\n"
     "|it|A113 \r\nguasto elettronica \r\n \r\n"},
    {114,
     "|en|A114 \r\nelectronics defect \r\n \r\n"
     "|de|A114 \r\nElektronik defekt \r\n \r\n"
     "|fr|A114 \r\ndéfaut électronique\r\n \r\n"
     "|it|A114 \r\nguasto elettronica \r\n \r\n"},
    {115,
     "|en|A115 \r\nfault power supply \r\n \r\n"
     "|de|A115 \r\nVersorgungsfehler \r\n \r\n"
     "|fr|A115 \r\ndéfaut alimentation\r\n \r\n"
     "|it|A115 \r\nguasto alimentaz. \r\n \r\n"},
    {116,
     "|en|A116 \r\ndownload error \r\nrepeat download \r\n"
     "|de|A116 \r\nDownloadfehler \r\nneuer Download \r\n"
     "|fr|A116 \r\nerr. télécharg.\r\nnouv. télécharg.\r\n"
     "|it|A116 \r\nerrore download\r\nripeti download \r\n"},
    {121,
     "|en|A121 \r\nelectronics defect \r\n \r\n"
     "|de|A121 \r\nElektronik defekt \r\n \r\n"
     "|fr|A121 \r\ndéfaut électronique\r\n \r\n"
     "|it|A121 \r\nguasto elettronica \r\n \r\n"},
    {152,
     "|en|A152 \r\nchecksum error \r\ngeneral reset & new \r\ncalibr.required"
     "|de|A152 \r\nPrüfsum.fehler \r\nTotalreset & neuer \r\nAbgleich nötig"
     "|fr|A152 \r\nerreur checksum\r\nreset général et \r\nréétal. requis"
     "|it|A152 \r\nerrore checksum\r\nreset generale e \r\nnuova taratura"},
    {153,
     "|en|W153 \r\ninitialising - \r\nplease wait \r\n"
     "|de|W153 \r\nInitialisierung\r\nbitte warten\r\n"
     "|fr|W153 \r\ninitialisation \r\npatientez \r\n"
     "|it|W153 \r\ninizializz. - \r\nattendere \r\n"},
    {155,
     "|en|A155 \r\nelectronics defect \r\n \r\n"
     "|de|A155 \r\nElektronik defekt \r\n \r\n"
     "|fr|A155 \r\ndéfaut électronique\r\n \r\n"
     "|it|A155 \r\nguasto elettronica \r\n \r\n"},
    {160,
     "|en|A160 \r\nchecksum error \r\ngeneral reset & new \r\ncalibr.required"
     "|de|A160 \r\nPrüfsum.fehler \r\nTotalreset & neuer \r\nAbgleich nötig"
     "|fr|A160 \r\nerreur checksum\r\nreset général et \r\nréétal. requis"
     "|it|A160 \r\nerrore checksum\r\nreset generale e \r\nnuova taratura"},
    {164,
     "|en|A164 \r\nelectronics defect \r\n \r\n"
     "|de|A164 \r\nElektronik defekt \r\n \r\n"
     "|fr|A164 \r\ndéfaut électronique\r\n \r\n"
     "|it|A164 \r\nguasto elettronica \r\n \r\n"},
    {171,
     "|en|A171 \r\nelectronics defect \r\n \r\n"
     "|de|A171 \r\nElektronik defekt \r\n \r\n"
     "|fr|A171 \r\ndéfaut électronique\r\n \r\n"
     "|it|A171 \r\nguasto elettronica \r\n \r\n"},
    {231,
     "|en|A231 \r\nsensor 1 defect \r\ncheck connection \r\n"
     "|de|A231 \r\nSensor 1 defekt \r\nAnschluss prüfen \r\n"
     "|fr|A231 \r\ndéfaut capteur 1\r\nvérif. connexion \r\n"
     "|it|A231 \r\nguasto sensore 1\r\nverif. collegam. \r\n"},
    {270,
     "|en|A270 \r\ncustody switch undef \r\ncheck position \r\n"
     "|de|A270 \r\nEichschalter undef. \r\nStellung prüfen\r\n"
     "|fr|A270 \r\ncommut.métrol.indéf. \r\nvérif. position\r\n"
     "|it|A270 \r\ninterr.fiscale indef.\r\nverif. posiz. \r\n"},
    {271,
     "|en|W271 \r\nreduced accuracy \r\ncheck installation \r\n"
     "|de|W271 \r\nreduz. Genauigk. \r\nEinbau prüfen \r\n"
     "|fr|W271 \r\nprécision réduite\r\nvérifier montage \r\n"
     "|it|W271 \r\nprecis. ridotta \r\nverif. montaggio \r\n"},
    {272,
     "|en|A272 \r\nelectronics defect \r\namplifier \r\n"
     "|de|A272 \r\nElektronik defekt \r\nVerstärker\r\n"
     "|fr|A272 \r\ndéfaut électronique\r\namplific. \r\n"
     "|it|A272 \r\nguasto elettronica \r\namplific. \r\n"},
    {273,
     "|en|W273 \r\nreduced accuracy \r\n \r\n"
     "|de|W273 \r\nreduz. Genauigk. \r\n \r\n"
     "|fr|W273 \r\nprécision réduite\r\n \r\n"
     "|it|W273 \r\nprecis. ridotta \r\n \r\n"},
    {274,
     "|en|W274 \r\nreduced accuracy \r\ncheck pipe diameter \r\n"
     "|de|W274 \r\nreduz. Genauigk. \r\nRohrdurchm. prüfen \r\n"
     "|fr|W274 \r\nprécision réduite\r\nvérif. diam. tube \r\n"
     "|it|W274 \r\nprecis. ridotta \r\nverif. diam. tubo \r\n"},
    {275,
     "|en|W275 \r\nelectronics defect \r\nfactory settings \r\n"
     "|de|W275 \r\nElektronik defekt \r\nWerkseinstellung \r\n"
     "|fr|W275 \r\ndéfaut électronique\r\nréglages usine \r\n"
     "|it|W275 \r\nguasto elettronica \r\nimpost. fabbrica \r\n"},
    {511,
     "|en|W511 \r\nno factory calibration ch1 \r\n"
     "|de|W511 \r\nkein Werksabgleich K1 \r\n"
     "|fr|W511 \r\nsans étalonnage usine v.1 \r\n"
     "|it|W511 \r\nmanca taratura fabbr. can.1\r\n"},
    {512,
     "|en|W512 \r\nrecording of mapping \r\nplease wait \r\n"
     "|de|W512 \r\nAufnahme Ausblendung \r\nbitte warten\r\n"
     "|fr|W512 \r\nenreg. cartographie \r\npatientez \r\n"
     "|it|W512 \r\nregistraz. mappatura \r\nattendere \r\n"},
    {601,
     "|en|W601 \r\nlinearisation ch1 \r\ncurve not monotone \r\n"
     "|de|W601 \r\nLinearisierung K1 \r\nKurve nicht monoton\r\n"
     "|fr|W601 \r\nlinéarisation v.1 \r\ncourbe non monotone\r\n"
     "|it|W601 \r\nlinearizz. can.1 \r\ncurva non monotona \r\n"},
    {611,
     "|en|W611 \r\nless than 2 linearisation points \r\nfor channel 1"
     "|de|W611 \r\nweniger als 2 Linearis.-Punkte \r\nfür Kanal 1"
     "|fr|W611 \r\nmoins de 2 pts de linéarisation \r\npour voie 1"
     "|it|W611 \r\nmeno di 2 punti linearizzazione \r\nper canale 1"},
    {621,
     "|en|W621 \r\nsimulation ch. 1 \r\non \r\n"
     "|de|W621 \r\nSimulation K1 \r\nein\r\n"
     "|fr|W621 \r\nsimulation v.1 \r\nON \r\n"
     "|it|W621 \r\nsimulazione can.1\r\nON \r\n"},
    {641,
     "|en|E641 \r\nno usable echo \r\nchannel 1 \r\ncheck calibr."
     "|de|E641 \r\nkein Nutzecho \r\nKanal 1 \r\nAbgl. prüfen"
     "|fr|E641 \r\nécho invalide \r\nvoie 1 \r\nvérif. étal."
     "|it|E641 \r\nmanca eco utile\r\ncanale 1 \r\nverif. tarat."},
    {643,
     "|en|E643 \r\nno usable echo \r\nchannel 1 \r\ncheck calibr."
     "|de|E643 \r\nkein Nutzecho \r\nKanal 1 \r\nAbgl. prüfen"
     "|fr|E643 \r\nécho invalide \r\nvoie 1 \r\nvérif. étal."
     "|it|E643 \r\nmanca eco utile\r\ncanale 1 \r\nverif. tarat."},
    {651,
     "|en|E651 \r\nlevel in safety \r\ndistance - risk \r\nof overspill"
     "|de|E651 \r\nFüllstand im \r\nSicherh.abstand \r\nÜberfüllgef."
     "|fr|E651 \r\nniveau en dist. \r\nsécu. - risque \r\ndébordement"
     "|it|E651 \r\nlivello in dist.\r\nsicur. - rischio\r\ntracimazione"},
    {671,
     "|en|A671 \r\nlinearisation ch1 \r\nnot complete, \r\nnot usable"
     "|de|A671 \r\nLinearisierung K1 \r\nunvollständig,\r\nungültig"
     "|fr|A671 \r\nlinéarisation v.1 \r\nincomplète, \r\ninvalide"
     "|it|A671 \r\nlinearizz. can.1 \r\nincompleta, \r\nnon valida"},
    {681,
     "|en|W681 \r\ncurrent ch1 out \r\nof range \r\n"
     "|de|W681 \r\nStrom K1 außer \r\nBereich \r\n"
     "|fr|W681 \r\ncourant v.1 hors\r\nplage \r\n"
     "|it|W681 \r\ncorr.can.1 fuori\r\ncampo \r\n"},
};

constexpr EnumEntryRow kKeepErase[] = {
    {0, "|en|keep|de|behalten|fr|conserver|es|conservar|it|mantieni|nl|behouden"},
    {1, "|en|erase|de|löschen|fr|effacer|es|borrar|it|cancella|nl|wissen"},
};

constexpr std::string_view kRereadClearLastError[] = {"method_reread_ClearLastError"};
constexpr std::string_view kRereadReset[] = {"method_reread_Reset"};

constexpr VarRow kRows[] = {
    {.name = "parErrorStateOfAlgorithm",
     .label = "|en|err. state alg.",
     .classes = classes({1, 9}),
     .handling = ReadOnly,
     .type = {.code = TypeCode::Unsigned, .size = 4, .display = "%G", .edit = "%G"},
     .validity = ServiceParameter},
    {.name = "parStateOfAlgorithm",
     .label = "|en|state algorithm",
     .classes = classes({1, 9}),
     .handling = ReadOnly,
     .type = {.code = TypeCode::Unsigned, .size = 4, .display = "%G", .edit = "%G"},
     .validity = ServiceParameter},
    {.name = "parActualError",
     .label = "|en|present error"
              "|de|aktueller Fehler"
              "|fr|erreur actuelle"
              "|es|error actual"
              "|it|errore attuale"
              "|nl|actuele fout",
     .classes = classes({1, 9}),
     .handling = ReadOnly,
     .type = enumerated(kErrors, 2)},
    {.name = "parLastError",
     .label = "|en|previous error"
              "|de|letzter Fehler"
              "|fr|dernière erreur"
              "|es|último error"
              "|it|ultimo errore"
              "|nl|vorige fout",
     .classes = classes({1, 9}),
     .handling = ReadOnly,
     .type = enumerated(kErrors, 2)},
    {.name = "parClearLastError",
     .label = "|en|clear last error"
              "|de|Lösche l. Fehler"
              "|fr|eff. dern. err."
              "|es|borrar últ.error"
              "|it|canc. ult.errore"
              "|nl|wis vorige fout",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = enumerated(kKeepErase),
     .actions = {.postWrite = kRereadClearLastError}},
    {.name = "parReset",
     .label = "|en|reset|de|Reset|fr|réinitialisation|es|reset|it|reset|nl|reset",
     .help = "|en|for reset code\r\nsee manual"
             "|de|für Reset-Code\r\nsiehe Anleitung"
             "|fr|pour le code reset\r\nvoir le manuel"
             "|es|para código de reset\r\nver manual"
             "|it|per il codice reset\r\nvedere il manuale"
             "|nl|voor resetcode\r\nzie handleiding",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = {.code = TypeCode::Unsigned,
              .size = 2,
              .display = "5.1u",
              .edit = "5.1u",
              .min = constant(0),
              .max = constant(65535)},
     .actions = {.postWrite = kRereadReset}},
};

}  // namespace

std::span<const VarRow> diagnosticRows() { return kRows; }

}  // namespace qvr::variables
