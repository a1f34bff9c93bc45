// The progress bar's words (upload, download, the table's transfers).

import {addTexts} from './i18n.js';

addTexts({
  'progress.upload': {
    en: 'Upload', de: 'Upload', fr: 'Lecture', es: 'Carga', it: 'Upload', nl: 'Upload',
  },
  'progress.download': {
    en: 'Download', de: 'Download', fr: 'Écriture', es: 'Descarga', it: 'Download', nl: 'Download',
  },
  'progress.count': {
    en: '{step} of {of}', de: '{step} von {of}', fr: '{step} sur {of}', es: '{step} de {of}',
    it: '{step} di {of}', nl: '{step} van {of}',
  },
  'progress.lines': {
    en: '{step} of {of} lines', de: '{step} von {of} Zeilen', fr: '{step} lignes sur {of}',
    es: '{step} de {of} líneas', it: '{step} di {of} righe', nl: '{step} van {of} regels',
  },
  'progress.line': {
    en: '{what}: {count}', de: '{what}: {count}', fr: '{what} : {count}', es: '{what}: {count}',
    it: '{what}: {count}', nl: '{what}: {count}',
  },
  'progress.starting': {
    en: 'starting…', de: 'startet…', fr: 'démarrage…', es: 'iniciando…', it: 'avvio…', nl: 'start…',
  },
  'progress.cancel': {
    en: 'Cancel', de: 'Abbrechen', fr: 'Annuler', es: 'Cancelar', it: 'Annulla', nl: 'Annuleren',
  },
  'progress.cancelling': {
    en: 'Cancelling: stops before the next exchange…', de: 'Abbruch: endet vor dem nächsten Telegramm…',
    fr: 'Annulation : arrêt avant le prochain échange…', es: 'Cancelando: se detiene antes del próximo intercambio…',
    it: 'Annullamento: si ferma prima del prossimo scambio…', nl: 'Annuleren: stopt vóór de volgende uitwisseling…',
  },
  'progress.cancelRefused': {
    en: 'Not cancelled: {why}', de: 'Nicht abgebrochen: {why}', fr: 'Non annulé : {why}', es: 'No cancelado: {why}',
    it: 'Non annullato: {why}', nl: 'Niet geannuleerd: {why}',
  },
  'progress.done': {
    en: 'done', de: 'fertig', fr: 'terminé', es: 'terminado', it: 'completato', nl: 'klaar',
  },
  'progress.cancelled': {
    en: 'cancelled by the user', de: 'vom Benutzer abgebrochen', fr: 'annulé par l\'utilisateur',
    es: 'cancelado por el usuario', it: 'annullato dall\'utente', nl: 'geannuleerd door de gebruiker',
  },
  'progress.failed': {
    en: 'not completed', de: 'nicht abgeschlossen', fr: 'non terminé', es: 'no completado', it: 'non completato',
    nl: 'niet voltooid',
  },
  'progress.aborted': {
    en: 'aborted', de: 'abgebrochen', fr: 'interrompu', es: 'interrumpido', it: 'interrotto', nl: 'afgebroken',
  },
});
