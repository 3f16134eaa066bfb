import { render, screen, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import type { BranchInfo } from '@/lib/branch-info'
import { localBranch, remoteBranch } from './branch-fixtures'
import { BranchList } from './branch-list'

function renderList(branches: BranchInfo[]) {
  const handlers = { onCreateBranch: vi.fn(), onDeleteBranch: vi.fn(), onSwitchBranch: vi.fn() }
  const view = render(<BranchList branches={branches} {...handlers} />)
  const rerender = (next: BranchInfo[]) =>
    view.rerender(<BranchList branches={next} {...handlers} />)
  return { ...handlers, rerender }
}

const section = (title: 'Local' | 'Remote') => screen.getByText(title).closest('section')!
const header = (title: 'Local' | 'Remote') => section(title).firstElementChild as HTMLElement
const headerCount = (title: 'Local' | 'Remote') => header(title).lastElementChild!.textContent

/** The drawn rows of a section, top to bottom, as "name@indent", "+" for an open folder, "-" for a closed one. */
function rows(title: 'Local' | 'Remote') {
  return [...section(title).querySelectorAll<HTMLElement>('[style*="padding-left"]')].map((row) => {
    const name = row.querySelector('.truncate')!.textContent
    const state = row.getAttribute('aria-expanded')
    const mark = state === null ? '' : state === 'true' ? '+' : '-'
    return `${mark}${name}@${row.style.paddingLeft}`
  })
}

const folder = (name: string) =>
  screen.getByRole('button', { name: new RegExp(`^${name}\\s*\\d+$`) })
const branchRow = (fullName: string) =>
  document.querySelector<HTMLElement>(`[title^="${fullName} ("], [title="${fullName}"]`)!

const localExample = [
  localBranch('main'),
  localBranch('feature/login', { is_current: true }),
  localBranch('feature/signup', { ahead: 2 }),
  localBranch('fix/a/b'),
]

describe('BranchList', () => {
  it('opens the local tree along the current branch, with pills, indents and badges', async () => {
    renderList(localExample)
    expect(rows('Local')).toEqual([
      '+feature@8px',
      'login@26px',
      'signup@26px',
      '-fix@8px',
      'main@12px',
    ])
    expect([folder('feature').textContent, folder('fix').textContent]).toEqual(['feature2', 'fix1'])
    expect(headerCount('Local')).toBe('4')

    const login = branchRow('feature/login')
    expect(login).toHaveAttribute('title', 'feature/login')
    expect(login).toHaveClass('bg-primary/10')
    expect(login).toHaveTextContent(/^loginHEAD$/)
    expect(within(login).queryByRole('button')).toBeNull()

    await userEvent.click(folder('fix'))
    await userEvent.click(folder('a'))
    expect(rows('Local').slice(3)).toEqual(['+fix@8px', '+a@22px', 'b@40px', 'main@12px'])
  })

  it('shows ahead and behind on local branches only, in badges and the tooltip', async () => {
    renderList([
      ...localExample,
      localBranch('both', { ahead: 1, behind: 3 }),
      { ...remoteBranch('origin/x'), ahead: 5, behind: 5 },
    ])
    const signup = branchRow('feature/signup')
    expect(signup).toHaveAttribute('title', 'feature/signup (Double-click to switch) [2 ahead]')
    expect(signup).toHaveTextContent(/^signup2$/)
    expect(within(signup).getByTitle('2 ahead')).toHaveClass('text-ink-amber')
    expect(within(signup).queryByTitle(/behind/)).toBeNull()
    expect(branchRow('both')).toHaveAttribute(
      'title',
      'both (Double-click to switch) [1 ahead] [3 behind]',
    )
    expect(within(branchRow('both')).getByTitle('3 behind')).toHaveClass('text-ink-sky')
    await userEvent.click(folder('origin'))
    expect(branchRow('origin/x')).toHaveAttribute('title', 'origin/x (Double-click to checkout)')
    expect(within(branchRow('origin/x')).queryByTitle(/ahead|behind/)).toBeNull()
  })

  it('starts the remote tree closed and counts every remote branch', () => {
    renderList(['origin/main', 'origin/feature/x', 'upstream/main'].map(remoteBranch))
    expect(rows('Remote')).toEqual(['-origin@8px', '-upstream@8px'])
    expect([folder('origin').textContent, headerCount('Remote')]).toEqual(['origin2', '3'])
    expect(within(header('Remote')).queryByRole('button')).toBeNull()
  })

  it('searches remote branches in any case and opens every matching folder until one is chosen', async () => {
    const others = Array.from({ length: 40 }, (_, k) => remoteBranch(`origin/topic/${k}`))
    renderList([...others, remoteBranch('origin/feature/login')])
    const search = screen.getByPlaceholderText('Search')
    await userEvent.type(search, '  LOGIN ')
    expect(headerCount('Remote')).toBe('1 / 41')
    expect(rows('Remote')).toEqual(['+origin@8px', '+feature@22px', 'login@40px'])

    await userEvent.click(folder('origin'))
    expect(rows('Remote')).toEqual(['-origin@8px'])
    await userEvent.type(search, ' ')
    expect(rows('Remote')).toEqual(['+origin@8px', '+feature@22px', 'login@40px'])

    await userEvent.type(search, 'zzz')
    expect(within(section('Remote')).getByText('No matching branches found')).toBeInTheDocument()
    await userEvent.click(screen.getByRole('button', { name: 'Clear search' }))
    expect(search).toHaveValue('')
    expect([rows('Remote'), headerCount('Remote')]).toEqual([['-origin@8px'], '41'])
  })

  it('shows "-" for an empty section', () => {
    renderList([remoteBranch('origin/main')])
    expect(within(section('Local')).getByText('-')).toHaveClass('italic')
  })

  it('shows nothing under the search box of a repository without remote branches', () => {
    renderList(localExample)
    const remote = section('Remote')
    expect(within(remote).getByPlaceholderText('Search')).toBeInTheDocument()
    expect(remote.querySelector('p')).toBeNull()
    expect(headerCount('Remote')).toBe('0')
  })

  it.each([
    { what: 'a local branch', branch: 'fix/a/b', switched: true },
    { what: 'a remote branch', branch: 'origin/main', switched: true },
    { what: 'the current branch', branch: 'feature/login', switched: false },
  ])('double-click on $what switches: $switched', async ({ branch, switched }) => {
    const branches = [...localExample, remoteBranch('origin/main')]
    const { onSwitchBranch } = renderList(branches)
    await userEvent.click(folder(branch.split('/')[0]))
    if (branch === 'fix/a/b') await userEvent.click(folder('a'))
    await userEvent.click(branchRow(branch))
    expect(onSwitchBranch).not.toHaveBeenCalled()
    await userEvent.dblClick(branchRow(branch))
    expect(onSwitchBranch.mock.calls).toEqual(
      switched ? [[branches.find((b) => b.name === branch)]] : [],
    )
  })

  it('toggles a folder twice on a double-click', async () => {
    renderList(localExample)
    await userEvent.dblClick(folder('feature'))
    expect(rows('Local')[0]).toBe('+feature@8px')
  })

  it('asks to delete a local branch from its trash button and does nothing else', async () => {
    const { onDeleteBranch, onSwitchBranch } = renderList(localExample)
    const signup = branchRow('feature/signup')
    await userEvent.dblClick(within(signup).getByRole('button', { name: 'Delete Branch' }))
    expect(onDeleteBranch.mock.calls).toEqual([[localExample[2]], [localExample[2]]])
    expect(onSwitchBranch).not.toHaveBeenCalled()
    expect(rows('Local')[0]).toBe('+feature@8px')
  })

  it('opens the create dialog from the local header without closing the section', async () => {
    const { onCreateBranch } = renderList(localExample)
    await userEvent.click(within(header('Local')).getByRole('button', { name: 'Create Branch' }))
    expect(onCreateBranch).toHaveBeenCalledOnce()
    expect(rows('Local')).toHaveLength(5)
  })

  it('keeps the search text and folder choices when closed, reopened and given new branches', async () => {
    const { rerender } = renderList([remoteBranch('origin/a'), remoteBranch('upstream/b')])
    await userEvent.type(screen.getByPlaceholderText('Search'), 'b')
    await userEvent.click(folder('upstream'))
    await userEvent.click(header('Remote'))
    expect(screen.queryByPlaceholderText('Search')).toBeNull()
    await userEvent.click(header('Remote'))
    rerender([remoteBranch('upstream/b'), remoteBranch('upstream/bb')])
    expect(screen.getByPlaceholderText('Search')).toHaveValue('b')
    expect([rows('Remote'), headerCount('Remote')]).toEqual([['-upstream@8px'], '2 / 2'])
  })
})
