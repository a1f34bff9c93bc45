// The table editor's words.

import {addTexts} from './i18n.js';

addTexts({
  'table.title': {
    en: 'Linearisation table', de: 'Linearisierungstabelle', fr: 'Tableau de linéarisation',
    es: 'Tabla de linealización', it: 'Tabella di linearizzazione', nl: 'Linearisatietabel',
  },
  'table.read': {
    en: 'Read from device', de: 'Aus Gerät lesen', fr: 'Lire de l\'appareil', es: 'Leer del equipo',
    it: 'Leggi dal dispositivo', nl: 'Uit apparaat lezen',
  },
  'table.write': {
    en: 'Write to device', de: 'In Gerät schreiben', fr: 'Écrire dans l\'appareil', es: 'Escribir en el equipo',
    it: 'Scrivi nel dispositivo', nl: 'Naar apparaat schrijven',
  },
  'table.store': {
    en: 'Keep edits in the host', de: 'Änderungen im Host behalten', fr: 'Garder les modifications dans l\'hôte',
    es: 'Guardar cambios en el host', it: 'Mantieni modifiche nell\'host', nl: 'Wijzigingen in de host bewaren',
  },
  'table.reload': {
    en: 'Reload', de: 'Neu laden', fr: 'Recharger', es: 'Recargar', it: 'Ricarica', nl: 'Opnieuw laden',
  },
  'table.export': {
    en: 'Export CSV', de: 'CSV exportieren', fr: 'Exporter CSV', es: 'Exportar CSV', it: 'Esporta CSV',
    nl: 'CSV exporteren',
  },
  'table.import': {
    en: 'Import CSV', de: 'CSV importieren', fr: 'Importer CSV', es: 'Importar CSV', it: 'Importa CSV',
    nl: 'CSV importeren',
  },
  'table.level': {
    en: 'Level', de: 'Füllstand', fr: 'Niveau', es: 'Nivel', it: 'Livello', nl: 'Niveau',
  },
  'table.volume': {
    en: 'Volume', de: 'Volumen', fr: 'Volume', es: 'Volumen', it: 'Volume', nl: 'Volume',
  },
  'table.plotTitle': {
    en: 'Volume over level', de: 'Volumen über Füllstand', fr: 'Volume selon le niveau', es: 'Volumen según nivel',
    it: 'Volume in funzione del livello', nl: 'Volume over niveau',
  },
  'table.inUse': {
    en: '{count} of {of} lines in use; an empty line (level 0 and volume 0) after the first is not a point of the curve.',
    de: '{count} von {of} Zeilen belegt; eine leere Zeile (Füllstand 0 und Volumen 0) nach der ersten ist kein Kurvenpunkt.',
    fr: '{count} lignes utilisées sur {of} ; une ligne vide (niveau 0 et volume 0) après la première n\'est pas un point de la courbe.',
    es: '{count} de {of} líneas en uso; una línea vacía (nivel 0 y volumen 0) después de la primera no es un punto de la curva.',
    it: '{count} di {of} righe in uso; una riga vuota (livello 0 e volume 0) dopo la prima non è un punto della curva.',
    nl: '{count} van {of} regels in gebruik; een lege regel (niveau 0 en volume 0) na de eerste is geen punt van de curve.',
  },
  'table.notShown': {
    en: 'The table cannot be shown: {why}', de: 'Die Tabelle kann nicht angezeigt werden: {why}',
    fr: 'Le tableau ne peut pas être affiché : {why}', es: 'La tabla no se puede mostrar: {why}',
    it: 'La tabella non può essere mostrata: {why}', nl: 'De tabel kan niet worden getoond: {why}',
  },
  'table.info': {
    en: 'Collection {collection}; read with {read}, written with {write}.',
    de: 'Collection {collection}; gelesen mit {read}, geschrieben mit {write}.',
    fr: 'Collection {collection} ; lue avec {read}, écrite avec {write}.',
    es: 'Colección {collection}; leída con {read}, escrita con {write}.',
    it: 'Collection {collection}; letta con {read}, scritta con {write}.',
    nl: 'Collectie {collection}; gelezen met {read}, geschreven met {write}.',
  },
  'table.stored': {
    en: 'The table lines are now the host values.', de: 'Die Tabellenzeilen sind jetzt die Werte im Host.',
    fr: 'Les lignes du tableau sont maintenant les valeurs de l\'hôte.',
    es: 'Las líneas de la tabla son ahora los valores del host.',
    it: 'Le righe della tabella sono ora i valori dell\'host.', nl: 'De tabelregels zijn nu de waarden in de host.',
  },
  'table.notStored': {
    en: 'The table was not stored: {why}', de: 'Die Tabelle wurde nicht gespeichert: {why}',
    fr: 'Le tableau n\'a pas été enregistré : {why}', es: 'La tabla no se guardó: {why}',
    it: 'La tabella non è stata memorizzata: {why}', nl: 'De tabel is niet opgeslagen: {why}',
  },
  'table.notStarted': {
    en: 'Not started: {why}', de: 'Nicht gestartet: {why}', fr: 'Non démarré : {why}', es: 'No iniciado: {why}',
    it: 'Non avviato: {why}', nl: 'Niet gestart: {why}',
  },
  'table.notDone': {
    en: 'The device did not confirm every line: {why}', de: 'Das Gerät hat nicht jede Zeile bestätigt: {why}',
    fr: 'L\'appareil n\'a pas confirmé chaque ligne : {why}', es: 'El equipo no confirmó cada línea: {why}',
    it: 'Il dispositivo non ha confermato ogni riga: {why}', nl: 'Het apparaat heeft niet elke regel bevestigd: {why}',
  },
  'table.unreadLine': {
    en: 'Line {line} has no value: fill it in or read the table from the device.',
    de: 'Zeile {line} hat keinen Wert: ausfüllen oder die Tabelle aus dem Gerät lesen.',
    fr: 'La ligne {line} n\'a pas de valeur : la remplir ou lire le tableau de l\'appareil.',
    es: 'La línea {line} no tiene valor: rellénela o lea la tabla del equipo.',
    it: 'La riga {line} non ha valore: compilarla o leggere la tabella dal dispositivo.',
    nl: 'Regel {line} heeft geen waarde: vul hem in of lees de tabel uit het apparaat.',
  },
  'table.notANumber': {
    en: 'Line {line}: "{text}" is not a number.', de: 'Zeile {line}: „{text}“ ist keine Zahl.',
    fr: 'Ligne {line} : « {text} » n\'est pas un nombre.', es: 'Línea {line}: «{text}» no es un número.',
    it: 'Riga {line}: «{text}» non è un numero.', nl: 'Regel {line}: "{text}" is geen getal.',
  },
  'table.monotoneTitle': {
    en: 'Curve not monotone', de: 'Kurve nicht monoton', fr: 'Courbe non monotone', es: 'Curva no monótona',
    it: 'Curva non monotona', nl: 'Curve niet monotoon',
  },
  'table.monotoneText': {
    en: 'The device takes this table but warns "curve not monotone" (W601) and does not measure the volume right:',
    de: 'Das Gerät übernimmt diese Tabelle, meldet aber „Kurve nicht monoton“ (W601) und misst das Volumen nicht richtig:',
    fr: 'L\'appareil accepte ce tableau mais signale « courbe non monotone » (W601) et ne mesure pas le volume correctement :',
    es: 'El equipo acepta esta tabla pero avisa «curva no monótona» (W601) y no mide bien el volumen:',
    it: 'Il dispositivo accetta questa tabella ma segnala «curva non monotona» (W601) e non misura bene il volume:',
    nl: 'Het apparaat neemt deze tabel over maar meldt "curve niet monotoon" (W601) en meet het volume niet juist:',
  },
  'table.monotoneLevel': {
    en: 'line {line}: the level is not above that of line {previous}',
    de: 'Zeile {line}: der Füllstand liegt nicht über dem von Zeile {previous}',
    fr: 'ligne {line} : le niveau n\'est pas au-dessus de celui de la ligne {previous}',
    es: 'línea {line}: el nivel no es mayor que el de la línea {previous}',
    it: 'riga {line}: il livello non è superiore a quello della riga {previous}',
    nl: 'regel {line}: het niveau ligt niet boven dat van regel {previous}',
  },
  'table.monotoneVolume': {
    en: 'line {line}: the volume is below that of line {previous}',
    de: 'Zeile {line}: das Volumen liegt unter dem von Zeile {previous}',
    fr: 'ligne {line} : le volume est inférieur à celui de la ligne {previous}',
    es: 'línea {line}: el volumen es menor que el de la línea {previous}',
    it: 'riga {line}: il volume è inferiore a quello della riga {previous}',
    nl: 'regel {line}: het volume ligt onder dat van regel {previous}',
  },
  'table.writeAnyway': {
    en: 'Write anyway', de: 'Trotzdem schreiben', fr: 'Écrire quand même', es: 'Escribir de todos modos',
    it: 'Scrivi comunque', nl: 'Toch schrijven',
  },
  'table.backToTable': {
    en: 'Back to the table', de: 'Zurück zur Tabelle', fr: 'Retour au tableau', es: 'Volver a la tabla',
    it: 'Torna alla tabella', nl: 'Terug naar de tabel',
  },
  'table.imported': {
    en: '{count} lines taken from {file}; the other lines are empty. Keep or write them to use them.',
    de: '{count} Zeilen aus {file} übernommen; die übrigen Zeilen sind leer. Behalten oder schreiben, um sie zu verwenden.',
    fr: '{count} lignes reprises de {file} ; les autres lignes sont vides. Les garder ou les écrire pour les utiliser.',
    es: '{count} líneas tomadas de {file}; las demás están vacías. Guárdelas o escríbalas para usarlas.',
    it: '{count} righe prese da {file}; le altre righe sono vuote. Mantenerle o scriverle per usarle.',
    nl: '{count} regels overgenomen uit {file}; de andere regels zijn leeg. Bewaar of schrijf ze om ze te gebruiken.',
  },
  'table.importRefused': {
    en: '{file} was not taken, line {line}: {why}', de: '{file} nicht übernommen, Zeile {line}: {why}',
    fr: '{file} non repris, ligne {line} : {why}', es: '{file} no se tomó, línea {line}: {why}',
    it: '{file} non acquisito, riga {line}: {why}', nl: '{file} niet overgenomen, regel {line}: {why}',
  },
  'table.csvColumns': {
    en: 'a line holds level and volume (2 fields), this one {count}',
    de: 'eine Zeile enthält Füllstand und Volumen (2 Felder), diese {count}',
    fr: 'une ligne contient niveau et volume (2 champs), celle-ci {count}',
    es: 'una línea contiene nivel y volumen (2 campos), esta {count}',
    it: 'una riga contiene livello e volume (2 campi), questa {count}',
    nl: 'een regel bevat niveau en volume (2 velden), deze {count}',
  },
  'table.csvNumber': {
    en: '"{text}" is not a number', de: '„{text}“ ist keine Zahl', fr: '« {text} » n\'est pas un nombre',
    es: '«{text}» no es un número', it: '«{text}» non è un numero', nl: '"{text}" is geen getal',
  },
  'table.csvUnit': {
    en: 'the file is in {given}, the table in {unit}', de: 'die Datei ist in {given}, die Tabelle in {unit}',
    fr: 'le fichier est en {given}, le tableau en {unit}', es: 'el archivo está en {given}, la tabla en {unit}',
    it: 'il file è in {given}, la tabella in {unit}', nl: 'het bestand is in {given}, de tabel in {unit}',
  },
  'table.csvTooMany': {
    en: 'the table has {max} lines', de: 'die Tabelle hat {max} Zeilen', fr: 'le tableau a {max} lignes',
    es: 'la tabla tiene {max} líneas', it: 'la tabella ha {max} righe', nl: 'de tabel heeft {max} regels',
  },
  'table.csvEmpty': {
    en: 'no table lines', de: 'keine Tabellenzeilen', fr: 'aucune ligne de tableau', es: 'ninguna línea de tabla',
    it: 'nessuna riga di tabella', nl: 'geen tabelregels',
  },
});
