import { screen, within } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import type { WorktreeInfo } from '@/lib/worktree-info'
import { renderWithToaster } from '@/test/render-with-toaster'
import { WorktreeCard } from './worktree-card'

const base: WorktreeInfo = {
  path: '/ghq/worktrees/app/main',
  branch: 'main',
  head_message: 'first',
  is_dirty: false,
  ahead: 0,
  behind: 0,
  status_unreadable: false,
}

function renderCard(worktree: WorktreeInfo, kelpoInstalled = false) {
  renderWithToaster(
    <WorktreeCard
      worktree={worktree}
      removable
      kelpoInstalled={kelpoInstalled}
      kelpoOpening={false}
      onOpen={vi.fn()}
      onOpenInKelpo={vi.fn()}
      onRemove={vi.fn(async () => {})}
    />,
  )
  return document.querySelector<HTMLElement>('[data-slot="card"]')!
}

describe('WorktreeCard', () => {
  const longPath = `/ghq/worktrees/${'deep/'.repeat(30)}feature-with-a-very-long-folder-name`
  it.each([
    {
      name: 'a detached HEAD',
      worktree: { ...base, branch: '' },
      title: 'HEAD',
      folder: 'main',
      badges: [],
    },
    {
      name: 'a slashed branch in nested folders',
      worktree: { ...base, branch: 'feature/x', path: '/ghq/worktrees/app/feature/x' },
      title: 'feature/x',
      folder: 'x',
      badges: [],
    },
    {
      name: 'dirty and 2 ahead',
      worktree: { ...base, is_dirty: true, ahead: 2 },
      title: 'main',
      folder: 'main',
      badges: ['2', 'DIRTY'],
    },
    {
      name: 'ahead and behind',
      worktree: { ...base, ahead: 1, behind: 3 },
      title: 'main',
      folder: 'main',
      badges: ['1', '3'],
    },
    {
      name: 'a long path',
      worktree: { ...base, path: longPath },
      title: 'main',
      folder: 'feature-with-a-very-long-folder-name',
      badges: [],
    },
    {
      name: 'a path with back-slashes',
      worktree: { ...base, path: 'C:\\ghq\\worktrees\\app\\fix' },
      title: 'main',
      folder: 'fix',
      badges: [],
    },
  ])('shows $name', ({ worktree, title, folder, badges }) => {
    const card = renderCard(worktree)
    expect(card.querySelector('[data-slot="card-title"]')).toHaveTextContent(title)
    const folderLine = within(card).getByTitle(worktree.path)
    expect(folderLine).toHaveTextContent(new RegExp(`^${folder}$`))
    const badgeRow = card.querySelector('[data-slot="card-title"]')!.nextElementSibling!
    expect(Array.from(badgeRow.children, (badge) => badge.textContent)).toEqual(badges)
  })

  it('titles the count badges and falls back to "No commits yet"', () => {
    const card = renderCard({ ...base, head_message: '', ahead: 2, behind: 1 })
    expect(within(card).getByTitle('2 commit(s) to push')).toHaveTextContent('2')
    expect(within(card).getByTitle('1 commit(s) to pull')).toHaveTextContent('1')
    expect(within(card).getByText('No commits yet')).toBeInTheDocument()
  })

  it('says so when the status could not be read, never "No commits yet"', () => {
    const card = renderCard({ ...base, head_message: '', status_unreadable: true })
    const badgeRow = card.querySelector('[data-slot="card-title"]')!.nextElementSibling!
    expect(Array.from(badgeRow.children, (badge) => badge.textContent)).toEqual(['STATUS UNKNOWN'])
    const why = 'The state of this worktree could not be read.'
    expect(within(badgeRow as HTMLElement).getByTitle(why)).toHaveTextContent('STATUS UNKNOWN')
    expect(within(card).getByText(why)).toBeInTheDocument()
    expect(within(card).queryByText('No commits yet')).toBeNull()
  })

  it('offers the workspace tool only when it is installed', () => {
    renderCard(base)
    expect(screen.getAllByRole('button').map((button) => button.title)).toEqual([
      'Open in VSCode',
      'Open in Terminal',
      'Open in Finder',
      'Remove Worktree',
    ])
    expect(screen.queryByTitle('Open in kelpo')).toBeNull()
  })
})
