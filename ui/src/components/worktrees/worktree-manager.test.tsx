import { act, screen, waitFor, within } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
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
function fakeRepository(worktrees: WorktreeInfo[], { kelpo = false } = {}) {
  let listed = [...worktrees]
  return fakeBridge({
    list_worktrees: () => listed,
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

describe('WorktreeManager removal', () => {
  it('removes a clean worktree at the first press, without a question, and lists again', async () => {
    const invoke = fakeRepository([clean, dirty])
    const confirm = vi.fn(() => true)
    vi.stubGlobal('confirm', confirm)
    renderWithToaster(<WorktreeManager repository={repository} />)

    await user.click(await removeButton('clean'))
    expect(await screen.findByText('Worktree removed')).toBeInTheDocument()
    await waitFor(() => expect(screen.queryByText('clean', { selector: 'span' })).toBeNull())
    expect(confirm).not.toHaveBeenCalled()
    expect(removals(invoke)).toEqual([
      { repoPath: repository.path, worktreePath: clean.path, force: false },
    ])
    expect(invoke.mock.calls.filter(([command]) => command === 'list_worktrees')).toHaveLength(2)
  })

  it.each([
    { answer: false, forced: false },
    { answer: true, forced: true },
  ])('asks before forcing a dirty worktree; OK $answer', async ({ answer, forced }) => {
    const invoke = fakeRepository([clean, dirty])
    const confirm = vi.fn(() => answer)
    vi.stubGlobal('confirm', confirm)
    renderWithToaster(<WorktreeManager repository={repository} />)

    await user.click(await removeButton('dirty'))
    await waitFor(() => expect(confirm).toHaveBeenCalledOnce())
    expect(confirm).toHaveBeenCalledWith('Worktree contains uncommitted changes. Force remove?')
    const first = { repoPath: repository.path, worktreePath: dirty.path, force: false }
    if (forced) {
      expect(await screen.findByText('Worktree removed')).toBeInTheDocument()
      expect(removals(invoke)).toEqual([first, { ...first, force: true }])
      await waitFor(() => expect(screen.queryByText('dirty', { selector: 'span' })).toBeNull())
    } else {
      await waitFor(() => expect(removals(invoke)).toEqual([first]))
      expect(await card('dirty')).toBeInTheDocument()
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
    const confirm = vi.fn(() => true)
    vi.stubGlobal('confirm', confirm)
    renderWithToaster(<WorktreeManager repository={repository} />)

    await user.click(await removeButton('clean'))
    expect(
      await screen.findByText(`Failed to remove worktree: ${isolated('Command git failed')}`),
    ).toBeInTheDocument()
    expect(confirm).not.toHaveBeenCalled()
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
