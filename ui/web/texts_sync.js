// The words of the page's following of changes made elsewhere (sync.js).

import {addTexts} from './i18n.js';

addTexts({
  'sync.live': {
    en: 'live',
    de: 'live',
    fr: 'en direct',
    es: 'en directo',
    it: 'in diretta',
    nl: 'live',
  },
  'sync.liveTitle': {
    en: 'Changes made in other windows or by scripts appear here at once',
    de: 'Änderungen aus anderen Fenstern oder Skripten erscheinen hier sofort',
    fr: 'Les modifications faites dans d\'autres fenêtres ou par des scripts apparaissent ici aussitôt',
    es: 'Los cambios hechos en otras ventanas o por scripts aparecen aquí al instante',
    it: 'Le modifiche fatte in altre finestre o da script compaiono qui subito',
    nl: 'Wijzigingen uit andere vensters of scripts verschijnen hier direct',
  },
  'sync.polling': {
    en: 'checking',
    de: 'Abfrage',
    fr: 'vérification',
    es: 'consulta',
    it: 'verifica',
    nl: 'controle',
  },
  'sync.pollingTitle': {
    en: 'Changes made in other windows appear here within a few seconds',
    de: 'Änderungen aus anderen Fenstern erscheinen hier nach wenigen Sekunden',
    fr: 'Les modifications faites dans d\'autres fenêtres apparaissent ici en quelques secondes',
    es: 'Los cambios hechos en otras ventanas aparecen aquí en pocos segundos',
    it: 'Le modifiche fatte in altre finestre compaiono qui entro pochi secondi',
    nl: 'Wijzigingen uit andere vensters verschijnen hier binnen enkele seconden',
  },
});
