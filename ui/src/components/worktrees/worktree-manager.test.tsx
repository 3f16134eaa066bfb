import { act, screen, waitFor, within } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import i18n from '@/i18n/setup-i18n'
import type { WorktreeInfo } from '@/lib/worktree-info'
import { fakeBridge } from '@/test/fake-bridge'
import { quickUser, renderWithToaster } from '@/test/render-with-toaster'
import { WorktreeManager } from './worktree-manager'
import { isolated } from '@/test/isolated-text'

const user = quickUser()

const repository = { name: 'app', path: '/ghq/example.com/u/app' }
const clean: WorktreeInfo = {
  path: '/ghq/worktrees/app/clean',
  branch: 'clean',
  head_message: 'tidy',
  is_dirty: false,
  ahead: 0,
  behind: 0,
  status_unreadable: false,
}
const dirty: WorktreeInfo = {
  ...clean,
  path: '/ghq/worktrees/app/dirty',
  branch: 'dirty',
  is_dirty: true,
}
const dirtyError = { code: 'DirtyWorktree', details: { message: 'Worktree is dirty' } }

// A native side that lists `worktrees` and removes them, refusing a dirty one without force.
// The first listing shows the worktrees at `madeDirtyLater` clean.
function fakeRepository(worktrees: WorktreeInfo[], { kelpo = false, madeDirtyLater = [] as string[] } = {}) {
  let listed = [...worktrees]
  let firstListing = true
  return fakeBridge({
    list_worktrees: () => {
      const shown = firstListing
        ? listed.map((w) => (madeDirtyLater.includes(w.path) ? { ...w, is_dirty: false } : w))
        : listed
      firstListing = false
      return shown
    },
    check_kelpo_installed: () => kelpo,
    remove_worktree: (args) => {
      const { worktreePath, force } = args as { worktreePath: string; force: boolean }
      const target = listed.find((worktree) => worktree.path === worktreePath)
      if (!target)
        throw {
          code: 'ExecError',
          details: { message: 'Command git failed', stderr: 'not a working tree' },
        }
      if (target.is_dirty && !force) throw dirtyError
      listed = listed.filter((worktree) => worktree !== target)
      return null
    },
    open_in_kelpo: () => null,
    open_in_editor: () => null,
  })
}

const card = async (branch: string) =>
  (await screen.findByText(branch, { selector: 'span' })).closest<HTMLElement>(
    '[data-slot="card"]',
  )!
const removeButton = async (branch: string) =>
  within(await card(branch)).getByRole('button', { name: 'Remove Worktree' })
const removals = (invoke: ReturnType<typeof fakeBridge>) =>
  invoke.mock.calls.filter(([command]) => command === 'remove_worktree').map(([, args]) => args)
const listings = (invoke: ReturnType<typeof fakeBridge>) =>
  invoke.mock.calls.filter(([command]) => command === 'list_worktrees').length

describe('WorktreeManager removal', () => {
  it('removes a clean worktree at the first press, without a question, and lists again', async () => {
    const invoke = fakeRepository([clean, dirty])
    renderWithToaster(<WorktreeManager repository={repository} />)

    await user.click(await removeButton('clean'))
    expect(await screen.findByText('Worktree removed')).toBeInTheDocument()
    await waitFor(() => expect(screen.queryByText('clean', { selector: 'span' })).toBeNull())
    expect(screen.queryByRole('alertdialog')).toBeNull()
    expect(removals(invoke)).toEqual([
      { repoPath: repository.path, worktreePath: clean.path, force: false },
    ])
    expect(listings(invoke)).toBe(2)
  })

  it.each([
    { answer: 'Enter on the focused Cancel', keys: '{Enter}', forced: false },
    { answer: 'Escape', keys: '{Escape}', forced: false },
    { answer: 'Force Remove', keys: null, forced: true },
  ])('asks in an alert naming the worktree before forcing it; $answer', async ({ keys, forced }) => {
    // Listed clean, found dirty when removed: the refusal lists again, so the card says so.
    const invoke = fakeRepository([clean, dirty], { madeDirtyLater: [dirty.path] })
    renderWithToaster(<WorktreeManager repository={repository} />)
    expect(await card('dirty')).not.toHaveTextContent('DIRTY')

    await user.click(await removeButton('dirty'))
    const question = await screen.findByRole('alertdialog', { name: 'Remove Worktree' })
    expect(question).toHaveAccessibleDescription(
      'Worktree contains uncommitted changes. Force remove?',
    )
    expect(within(question).getByText('dirty')).toBeInTheDocument()
    expect(within(question).getByText(dirty.path)).toBeInTheDocument()
    expect(question).toHaveTextContent('uncommitted changes and untracked files will be deleted')
    const cancel = within(question).getByRole('button', { name: 'Cancel' })
    const force = within(question).getByRole('button', { name: 'Force Remove' })
    expect(cancel).toHaveFocus()
    expect(force).toHaveAttribute('data-variant', 'destructive')

    if (keys) await user.keyboard(keys)
    else await user.click(force)
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull())
    const first = { repoPath: repository.path, worktreePath: dirty.path, force: false }
    await waitFor(() => expect(listings(invoke)).toBe(2))
    if (forced) {
      expect(await screen.findByText('Worktree removed')).toBeInTheDocument()
      expect(removals(invoke)).toEqual([first, { ...first, force: true }])
      await waitFor(() => expect(screen.queryByText('dirty', { selector: 'span' })).toBeNull())
    } else {
      expect(removals(invoke)).toEqual([first])
      expect(await card('dirty')).toHaveTextContent('DIRTY')
      expect(document.querySelector('[data-sonner-toast]')).toBeNull()
    }
  })

  it('decides dirtiness by the error code, not by the word', async () => {
    const invoke = fakeBridge({
      list_worktrees: () => [clean],
      check_kelpo_installed: () => false,
      remove_worktree: () => {
        throw {
          code: 'ExecError',
          details: { message: 'Command git failed', stderr: 'dirty disk' },
        }
      },
    })
    renderWithToaster(<WorktreeManager repository={repository} />)

    await user.click(await removeButton('clean'))
    expect(
      await screen.findByText(`Failed to remove worktree: ${isolated('Command git failed')}`),
    ).toBeInTheDocument()
    expect(screen.queryByRole('alertdialog')).toBeNull()
    expect(removals(invoke)).toHaveLength(1)
  })

  it('starts one removal per card at a time', async () => {
    let finish = () => {}
    const invoke = fakeBridge({
      list_worktrees: () => [clean],
      check_kelpo_installed: () => false,
      remove_worktree: () => new Promise<null>((done) => (finish = () => done(null))),
    })
    renderWithToaster(<WorktreeManager repository={repository} />)
    const remove = await removeButton('clean')

    await user.click(remove)
    await user.click(remove)
    expect(removals(invoke)).toHaveLength(1)
    await act(async () => finish())
    expect(await screen.findByText('Worktree removed')).toBeInTheDocument()
  })
})

describe('WorktreeManager', () => {
  it('shows the empty box, whose button opens the create dialog', async () => {
    fakeRepository([])
    renderWithToaster(<WorktreeManager repository={repository} />)
    expect(await screen.findByText('No additional worktrees found')).toBeInTheDocument()
    await user.click(screen.getByRole('button', { name: 'Create your first worktree' }))
    expect(await screen.findByRole('dialog', { name: 'Add New Worktree' })).toBeInTheDocument()
  })

  it('opens a detached worktree in kelpo with a null branch and no second press meanwhile', async () => {
    let finish = () => {}
    const invoke = fakeBridge({
      list_worktrees: () => [{ ...clean, branch: '' }],
      check_kelpo_installed: () => true,
      open_in_kelpo: () => new Promise<null>((done) => (finish = () => done(null))),
    })
    renderWithToaster(<WorktreeManager repository={repository} />)
    const kelpo = await screen.findByRole('button', { name: 'Open in kelpo' })

    await user.click(kelpo)
    expect(kelpo).toBeDisabled()
    expect(invoke).toHaveBeenCalledWith('open_in_kelpo', {
      repoName: 'app',
      branchName: null,
      worktreePath: clean.path,
    })
    await act(async () => finish())
    expect(kelpo).toBeEnabled()
  })

  it('reports a failed open and a failed listing in error toasts', async () => {
    fakeBridge({
      list_worktrees: () => [clean],
      check_kelpo_installed: () => false,
      open_in_terminal: () => {
        throw { code: 'ExecError', details: { message: 'Failed to open Terminal', stderr: '' } }
      },
    })
    renderWithToaster(<WorktreeManager repository={repository} />)
    await user.click(await screen.findByRole('button', { name: 'Open in Terminal' }))
    expect(await screen.findByText(`Failed to open: ${isolated('Failed to open Terminal')}`)).toBeInTheDocument()
  })

  it('lists again when the language changes, without asking for kelpo again', async () => {
    const invoke = fakeRepository([clean])
    renderWithToaster(<WorktreeManager repository={repository} />)
    await card('clean')
    await act(async () => {
      await i18n.changeLanguage('ja')
    })
    expect(screen.getByText('Worktree 管理')).toBeInTheDocument()
    await card('clean')
    expect(invoke.mock.calls.filter(([command]) => command === 'list_worktrees')).toHaveLength(2)
    expect(
      invoke.mock.calls.filter(([command]) => command === 'check_kelpo_installed'),
    ).toHaveLength(1)
  })

  it('keeps the list when a listing fails, under an error toast', async () => {
    let fail = false
    fakeBridge({
      list_worktrees: () => {
        if (fail) throw 'Command list_worktrees not found'
        return [clean]
      },
      check_kelpo_installed: () => false,
    })
    renderWithToaster(<WorktreeManager repository={repository} />)
    await card('clean')
    fail = true
    await act(async () => {
      await i18n.changeLanguage('ja')
    })
    expect(
      await screen.findByText(
        `Worktree の読み込みに失敗しました: ${isolated('Command list_worktrees not found')}`,
      ),
    ).toBeInTheDocument()
    expect(await card('clean')).toBeInTheDocument()
  })
})
