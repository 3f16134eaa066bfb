import i18n, { type i18n as I18n } from 'i18next'
import LanguageDetector from 'i18next-browser-languagedetector'
import { initReactI18next } from 'react-i18next'
import en from './locales/en.json'
import ja from './locales/ja.json'

export const resources = {
  en: { translation: en },
  ja: { translation: ja },
} as const

/** Sets up the texts and the language detection; the detector keeps the choice under `i18nextLng`. */
export function setupI18n(instance: I18n = i18n) {
  return instance
    .use(LanguageDetector)
    .use(initReactI18next)
    .init({
      resources,
      fallbackLng: 'en',
      ns: ['translation'],
      defaultNS: 'translation',
      keySeparator: '.',
      // Texts are rendered as React text nodes, never as markup.
      interpolation: { escapeValue: false },
    })
}

export default i18n
