import i18n, { type BackendModule, type i18n as I18n } from 'i18next'
import LanguageDetector from 'i18next-browser-languagedetector'
import { initReactI18next } from 'react-i18next'
import enText from './locales/en.json?raw'
import jaText from './locales/ja.json?raw'

// Each table stays text until its language is used, so start-up parses only the one shown.
const tableTexts: Record<string, string> = { en: enText, ja: jaText }

const hasTable = (code: string) => code.split('-')[0] in tableTexts

// Hands i18next a table when it first asks for a language; at once, so start-up stays synchronous.
const textTables: BackendModule = {
  type: 'backend',
  init() {},
  read(language, _namespace, done) {
    const text = tableTexts[language]
    done(null, text === undefined ? {} : JSON.parse(text))
  },
}

/**
 * The page's language is that of the texts shown, so the engine shapes them with that
 * language's glyph forms (Japanese and Chinese differ in some).
 */
function markPageLanguage(instance: I18n) {
  document.documentElement.lang = instance.resolvedLanguage ?? 'en'
}

/** Sets up the texts and the language detection; the detector keeps the choice under `i18nextLng`. */
export function setupI18n(instance: I18n = i18n) {
  instance.on('languageChanged', () => markPageLanguage(instance))
  return instance
    .use(textTables)
    .use(LanguageDetector)
    .use(initReactI18next)
    .init({
      // English stands in only for a language without a table: the tables hold the same keys.
      fallbackLng: (code) => (hasTable(code) ? [] : ['en']),
      ns: ['translation'],
      defaultNS: 'translation',
      keySeparator: '.',
      initAsync: false,
      // Texts are rendered as React text nodes, never as markup.
      interpolation: { escapeValue: false },
    })
}

export default i18n
