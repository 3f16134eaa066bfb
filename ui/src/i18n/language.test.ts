import { createInstance } from 'i18next'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { setupI18n } from './setup-i18n'

function stubBrowserLanguages(...languages: string[]) {
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(languages)
  vi.spyOn(navigator, 'language', 'get').mockReturnValue(languages[0])
}

async function startPage() {
  const instance = createInstance()
  await setupI18n(instance)
  return instance
}

describe('language at start', () => {
  // The shared test set-up has already stored its own language.
  beforeEach(() => localStorage.clear())

  // The page's language is that of the texts shown.
  it.each([
    ['ja-JP', 'ja-JP', 'セットアップが必要です', 'ja'],
    ['fr', 'fr', 'Setup Required', 'en'],
    ['en-GB', 'en-GB', 'Setup Required', 'en'],
  ])('a web view preferring %s', async (preferred, current, title, pageLanguage) => {
    stubBrowserLanguages(preferred)
    const i18n = await startPage()
    expect(i18n.language).toBe(current)
    expect(localStorage.getItem('i18nextLng')).toBe(current)
    expect(i18n.t('setup.title')).toBe(title)
    expect(document.documentElement.lang).toBe(pageLanguage)
  })

  it('keeps a picked language for the next start, whatever the web view prefers', async () => {
    stubBrowserLanguages('en-US')
    const first = await startPage()
    await first.changeLanguage('ja')
    expect(localStorage.getItem('i18nextLng')).toBe('ja')
    expect(document.documentElement.lang).toBe('ja')

    const next = await startPage()
    expect(next.language).toBe('ja')
    expect(next.t('app.loading')).toBe('読み込み中...')
  })

  it('shows English for a stored code without texts and keeps it stored', async () => {
    stubBrowserLanguages('ja-JP')
    localStorage.setItem('i18nextLng', 'de')
    const i18n = await startPage()
    expect(i18n.t('sidebar.repositories')).toBe('Repositories')
    expect(localStorage.getItem('i18nextLng')).toBe('de')
  })

  it.each([
    ['en-US', 'en', 'ja'],
    ['ja-JP', 'ja', 'en'],
  ])('a web view preferring %s reads the %s table only, %s when it is picked', async (preferred, used, other) => {
    stubBrowserLanguages(preferred)
    const i18n = await startPage()
    expect(i18n.hasResourceBundle(used, 'translation')).toBe(true)
    expect(i18n.hasResourceBundle(other, 'translation')).toBe(false)
    await i18n.changeLanguage(other)
    expect(i18n.hasResourceBundle(other, 'translation')).toBe(true)
    expect(i18n.t('sidebar.repositories')).toBe(other === 'ja' ? 'リポジトリ' : 'Repositories')
  })

  it('fills placeholders unchanged, without escaping and without plural forms', async () => {
    stubBrowserLanguages('en')
    const i18n = await startPage()
    expect(i18n.t('main.fetch_failed', { name: 'a&b', error: '<a> & "b"' })).toBe(
      'Fetch failed for a&b: <a> & "b"',
    )
    expect(i18n.t('repo.ahead', { count: 1 })).toBe('1 ahead')
  })
})
