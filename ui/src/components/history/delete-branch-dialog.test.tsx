import { act, screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import type { BranchInfo } from '@/lib/branch-info'
import { fakeBridge } from '@/test/fake-bridge'
import { deferred } from '@/test/fake-history'
import { renderWithToaster } from '@/test/render-with-toaster'
import { DeleteBranchDialog } from './delete-branch-dialog'
import { isolated } from '@/test/isolated-text'

const repository = { name: 'alpha', path: '/ghq/h/u/alpha' }
const branch = (name: string, is_current = false): BranchInfo => ({
  name,
  is_local: true,
  is_current,
  upstream: null,
  ahead: 0,
  behind: 0,
})

function renderDialog(handlers: Parameters<typeof fakeBridge>[0], first: BranchInfo | null) {
  const invoke = fakeBridge(handlers)
  const onOpenChange = vi.fn()
  const onDeleted = vi.fn()
  const ui = (target: BranchInfo | null, open: boolean) => (
    <DeleteBranchDialog
      repository={repository}
      branch={target}
      open={open}
      onOpenChange={onOpenChange}
      onDeleted={onDeleted}
    />
  )
  const view = renderWithToaster(ui(first, true))
  const show = (target: BranchInfo | null, open: boolean) => view.rerender(ui(target, open))
  return { invoke, onOpenChange, onDeleted, show }
}

const forceBox = () => screen.getByRole('checkbox', { name: 'Force delete unmerged branch (-D)' })
const deleteButton = () => screen.getByRole('button', { name: 'Delete' })
const WARNING =
  'This branch contains commits that have not been merged. Deleting it may result in lost work.'
const refused = (message: string) => (stderr: string) => () => {
  throw { code: 'ExecError', details: { message, stderr } }
}
// The native side's refusal of an unmerged branch; git's text beside it is in the user's language.
const unmerged = refused('Branch is not fully merged')
const failed = refused('Command git failed')

describe('DeleteBranchDialog', () => {
  it.each([
    ["error: the branch 'topic' is not fully merged.\nhint: ..."],
    ["エラー: ブランチ 'topic' は完全にマージされていません。"],
    ["Fehler: Der Branch 'topic' ist nicht vollständig zusammengeführt."],
    ["erreur : la branche 'topic' n'est pas totalement fusionnée."],
  ])('offers force for an unmerged branch, deletes with it, and opens fresh for the next', async (stderr) => {
    const { invoke, onOpenChange, onDeleted, show } = renderDialog(
      { delete_branch: (args) => ((args as { force: boolean }).force ? null : unmerged(stderr)()) },
      branch('topic'),
    )
    // The name is isolated (first-strong isolate ... pop directional isolate) within the sentence.
    const question = 'Are you sure you want to delete branch "\u2068topic\u2069"?'
    expect(screen.getByText(question)).toBeInTheDocument()
    expect(forceBox()).toHaveAttribute('data-state', 'unchecked')
    await userEvent.click(deleteButton())
    expect(await screen.findAllByText(WARNING)).toHaveLength(2) // the panel and the warning toast
    expect(forceBox()).toHaveAttribute('data-state', 'checked')
    expect(onOpenChange).not.toHaveBeenCalled()

    await userEvent.click(deleteButton())
    expect(await screen.findByText('Branch deleted successfully')).toBeInTheDocument()
    expect(invoke.mock.calls).toEqual([
      ['delete_branch', { targetPath: repository.path, branchName: 'topic', force: false }],
      ['delete_branch', { targetPath: repository.path, branchName: 'topic', force: true }],
    ])
    expect(onOpenChange).toHaveBeenCalledWith(false)
    expect(onDeleted).toHaveBeenCalledOnce()

    show(branch('topic'), false)
    show(branch('other'), true)
    expect(forceBox()).toHaveAttribute('data-state', 'unchecked')
    expect(screen.getAllByText(WARNING)).toHaveLength(1) // only the toast is left
  })

  it('resets force and the warning when cancelled', async () => {
    const { show, onOpenChange } = renderDialog(
      { delete_branch: unmerged('error: not fully merged') },
      branch('topic'),
    )
    await userEvent.click(deleteButton())
    await waitFor(() => expect(forceBox()).toHaveAttribute('data-state', 'checked'))
    await userEvent.keyboard('{Escape}')
    expect(onOpenChange).toHaveBeenCalledWith(false)
    show(branch('topic'), false)
    show(branch('topic'), true)
    expect(forceBox()).toHaveAttribute('data-state', 'unchecked')
    expect(document.querySelector('.bg-destructive\\/10')).toBeNull()
  })

  it.each([
    { result: 'an unmerged refusal', settle: unmerged('error: not fully merged'), deleted: 0 },
    { result: 'another refusal', settle: failed('error: branch not found'), deleted: 0 },
    { result: 'a success', settle: () => null, deleted: 1 },
  ])('leaves the next opening as it starts when $result arrives after a close', async ({ settle, deleted }) => {
    const reply = deferred<void>()
    const { onOpenChange, onDeleted, show } = renderDialog(
      { delete_branch: () => reply.promise.then(settle) },
      branch('topic'),
    )
    await userEvent.click(deleteButton())
    await userEvent.keyboard('{Escape}')
    expect(onOpenChange).toHaveBeenCalledExactlyOnceWith(false)
    show(branch('topic'), false)
    show(branch('other'), true)
    await act(async () => reply.resolve())
    await waitFor(() => expect(deleteButton()).toBeEnabled())
    expect(forceBox()).toHaveAttribute('data-state', 'unchecked')
    expect(document.querySelector('.bg-destructive\\/10')).toBeNull()
    expect(onOpenChange).toHaveBeenCalledOnce()
    // A deletion done still reloads the history.
    expect(onDeleted).toHaveBeenCalledTimes(deleted)
  })

  it.each([
    { what: 'another refusal', force: false, reply: failed, shown: 'Command git failed' },
    // git's English words alone are no reason to offer force: only the native side's refusal is.
    { what: 'git saying "not fully merged"', force: false, reply: failed, shown: 'Command git failed' },
    { what: 'an unmerged refusal under force', force: true, reply: unmerged, shown: 'Branch is not fully merged' },
  ])('shows the error for $what and stays open', async ({ force, reply, shown }) => {
    const { onOpenChange } = renderDialog(
      { delete_branch: reply('error: not fully merged') },
      branch('topic'),
    )
    if (force) await userEvent.click(forceBox())
    await userEvent.click(deleteButton())
    expect(await screen.findByText(`ブランチ削除に失敗しました: ${isolated(shown)}`)).toBeInTheDocument()
    expect(onOpenChange).not.toHaveBeenCalled()
  })

  it('refuses the current branch in the page and draws nothing without a branch', async () => {
    const { invoke, show } = renderDialog({}, branch('main', true))
    await userEvent.click(deleteButton())
    expect(
      await screen.findByText('Cannot delete the currently checked out branch'),
    ).toBeInTheDocument()
    expect(invoke).not.toHaveBeenCalled()
    show(null, true)
    expect(screen.queryByRole('dialog')).toBeNull()
  })
})
