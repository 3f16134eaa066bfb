import { act, render, screen, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import i18n from '@/i18n/setup-i18n'
import type { RepositoryInfo } from '@/lib/repository-info'
import { fakeSystemDarkMode } from '@/test/fake-media-query'
import { ThemeProvider } from '@/theme/theme-provider'
import { RepositorySidebar } from './repository-sidebar'

const alpha = { name: 'alpha', path: '/ghq/h/u/alpha' }
const beta = { name: 'beta', path: '/ghq/h/u/beta' }
const gamma = { name: 'gamma', path: '/ghq/h/u/gamma' }

function renderSidebar(repositories: RepositoryInfo[], selectedRepoPath: string | null = null) {
  fakeSystemDarkMode(false)
  const onSelect = vi.fn()
  const onRefresh = vi.fn()
  const ui = (repos: RepositoryInfo[]) => (
    <ThemeProvider>
      <RepositorySidebar
        repositories={repos}
        selectedRepoPath={selectedRepoPath}
        onSelect={onSelect}
        onRefresh={onRefresh}
      />
    </ThemeProvider>
  )
  const view = render(ui(repositories))
  return { onSelect, onRefresh, rerender: (repos: RepositoryInfo[]) => view.rerender(ui(repos)) }
}

const entryNames = () =>
  screen.queryAllByRole('button').flatMap((b) => (b.querySelector('.truncate') ? [b.textContent] : []))

describe('RepositorySidebar', () => {
  it('lists, selects and highlights only the selected path', async () => {
    const { onSelect } = renderSidebar([alpha, beta], beta.path)
    expect(entryNames()).toEqual(['alpha', 'beta'])
    expect(screen.getByRole('button', { name: 'beta' })).toHaveClass('bg-primary')
    expect(screen.getByRole('button', { name: 'alpha' })).not.toHaveClass('bg-primary')
    await userEvent.click(screen.getByRole('button', { name: 'alpha' }))
    expect(onSelect).toHaveBeenCalledWith(alpha)
  })

  it('keeps the search text across a refresh and applies it to the new list', async () => {
    const { onRefresh, rerender } = renderSidebar([alpha, beta])
    await userEvent.type(screen.getByPlaceholderText('Search...'), 'GAM')
    expect(screen.getByText('No repositories found.')).toBeInTheDocument()
    await userEvent.click(screen.getByRole('button', { name: 'Refresh' }))
    expect(onRefresh).toHaveBeenCalledOnce()
    rerender([alpha, beta, gamma])
    expect(screen.getByPlaceholderText('Search...')).toHaveValue('GAM')
    expect(entryNames()).toEqual(['gamma'])
  })

  it('shows the empty text for an empty list', () => {
    renderSidebar([])
    expect(screen.getByText('No repositories found.')).toBeInTheDocument()
  })

  it('keeps out-of-sight rows out of the document and reaches any of them through the filter', async () => {
    const many = Array.from({ length: 500 }, (_, i) => ({
      name: `repo-${String(i).padStart(3, '0')}`,
      path: `/ghq/h/u/repo-${i}`,
    }))
    const { onSelect } = renderSidebar(many)
    expect(entryNames().length).toBeLessThan(50)
    expect(entryNames()[0]).toBe('repo-000')
    await userEvent.type(screen.getByPlaceholderText('Search...'), '499')
    expect(entryNames()).toEqual(['repo-499'])
    await userEvent.click(screen.getByRole('button', { name: 'repo-499' }))
    expect(onSelect).toHaveBeenCalledWith(many[499])
  })

  it('highlights nothing when the selected repository is filtered out', async () => {
    renderSidebar([alpha, beta], beta.path)
    await userEvent.type(screen.getByPlaceholderText('Search...'), 'alp')
    expect(entryNames()).toEqual(['alpha'])
    expect(document.querySelector('.bg-primary')).toBeNull()
  })
})

describe('LanguageToggle', () => {
  async function openMenu() {
    await userEvent.click(screen.getByRole('button', { name: 'Toggle language' }))
    return screen.getByRole('menu')
  }

  it('switches to 日本語, marks it and stores the choice', async () => {
    renderSidebar([alpha])
    await act(() => i18n.changeLanguage('en'))
    let menu = await openMenu()
    expect(within(menu).getByRole('menuitem', { name: /English/ })).toHaveTextContent('English ✓')
    await userEvent.click(within(menu).getByRole('menuitem', { name: /日本語/ }))
    expect(screen.getByText('リポジトリ')).toBeInTheDocument()
    expect(localStorage.getItem('i18nextLng')).toBe('ja')
    menu = await openMenu()
    expect(within(menu).getByRole('menuitem', { name: /日本語/ })).toHaveTextContent('日本語 ✓')
    expect(within(menu).getByRole('menuitem', { name: /English/ })).toHaveTextContent(/^English\s*$/)
  })

  it('marks neither item for a regional code', async () => {
    renderSidebar([alpha])
    await act(() => i18n.changeLanguage('en-GB'))
    const menu = await openMenu()
    expect(screen.getByText('Repositories')).toBeInTheDocument()
    expect(within(menu).queryByText(/✓/)).toBeNull()
  })
})
