// The page's own words of the observe view.

import {addTexts} from './i18n.js';

addTexts({
  'page.trend.heading': {en: 'Observe', de: 'Beobachten', fr: 'Observer', es: 'Observar', it: 'Osserva',
                         nl: 'Observeren'},
  'page.trend.hint': {en: 'The observed values, read from the device every second.',
                      de: 'Die beobachteten Werte, jede Sekunde aus dem Gerät gelesen.',
                      fr: 'Les valeurs observées, lues dans l\'appareil chaque seconde.',
                      es: 'Los valores observados, leídos del equipo cada segundo.',
                      it: 'I valori osservati, letti dal dispositivo ogni secondo.',
                      nl: 'De geobserveerde waarden, elke seconde uit het apparaat gelezen.'},
  'page.trend.pause': {en: 'Pause', de: 'Anhalten', fr: 'Pause', es: 'Pausa', it: 'Pausa', nl: 'Pauzeren'},
  'page.trend.resume': {en: 'Resume', de: 'Fortsetzen', fr: 'Reprendre', es: 'Reanudar', it: 'Riprendi',
                        nl: 'Hervatten'},
  'page.trend.samples': {en: '{count} samples', de: '{count} Messpunkte', fr: '{count} échantillons',
                         es: '{count} muestras', it: '{count} campioni', nl: '{count} metingen'},
  'page.trend.value': {en: 'value', de: 'Wert', fr: 'valeur', es: 'valor', it: 'valore', nl: 'waarde'},
});
