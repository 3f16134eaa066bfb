import { act, fireEvent, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { afterPaint } from '@/lib/after-paint'
import { type CommitDetail, type FileChange, WORKING_TREE } from '@/lib/commit-detail'
import type { DiscardResult } from '@/lib/discard'
import { fakeBridge } from '@/test/fake-bridge'
import { renderWithToaster } from '@/test/render-with-toaster'
import { giveViewportsHeight, scrollViewport } from '@/test/scroll-viewport'
import { CommitDetailPane } from './commit-detail-pane'
import { isolated } from '@/test/isolated-text'

const repository = { name: 'alpha', path: '/ghq/h/u/alpha' }
const file = (path: string, status: string, old_path: string | null = null): FileChange => ({
  path,
  status,
  old_path,
})
const workingTree = (files: FileChange[]): CommitDetail => ({
  hash: WORKING_TREE,
  message: 'Uncommitted Changes',
  author: 'You',
  date: 'Now',
  files,
  diff: '',
})
const commit = (files: FileChange[] | undefined): CommitDetail =>
  ({
    hash: '0123456789abcdef0123456789abcdef01234567',
    message: 'Rename the parser',
    author: 'Ada',
    date: '2024-05-01 13:45:10',
    files,
    diff: '',
  }) as CommitDetail

const threeFiles = [
  file('src/app.ts', 'modified'),
  file('notes.txt', 'untracked'),
  file('lib/old.c', 'deleted'),
]

function renderPane(detail: CommitDetail, handlers: Parameters<typeof fakeBridge>[0] = {}) {
  const invoke = fakeBridge(handlers)
  const onRefreshWorkingTree = vi.fn()
  const view = renderWithToaster(
    <CommitDetailPane
      repository={repository}
      commitDetail={detail}
      onRefreshWorkingTree={onRefreshWorkingTree}
    />,
  )
  const rerender = (next: CommitDetail) =>
    view.rerender(
      <CommitDetailPane
        repository={repository}
        commitDetail={next}
        onRefreshWorkingTree={onRefreshWorkingTree}
      />,
    )
  return { invoke, onRefreshWorkingTree, rerender }
}

const selectAll = () => document.getElementById('select-all-files')!
// Found also while the confirmation hides the rest of the page from assistive technology.
const rowBox = (path: string) =>
  screen.getByRole('checkbox', { name: `Select ${path}`, hidden: true })
const discardButton = () => screen.getByRole('button', { name: /Discard Selected/ })
const dialog = () => screen.getByRole('dialog')
const dialogPaths = () =>
  within(dialog())
    .getAllByRole('listitem')
    .map((item) => item.textContent)

describe('CommitDetailPane selection', () => {
  it('select-all moves none → all → none, and some → all', async () => {
    renderPane(workingTree(threeFiles))
    const label = () => selectAll().nextElementSibling!.textContent
    expect(selectAll()).toHaveAttribute('data-state', 'unchecked')
    expect(label()).toBe('Select All')
    expect(discardButton()).toBeDisabled()
    expect(discardButton()).toHaveTextContent(/^Discard Selected$/)

    await userEvent.click(selectAll())
    expect(selectAll()).toHaveAttribute('data-state', 'checked')
    expect(label()).toBe('Deselect All')
    expect(discardButton()).toHaveTextContent('Discard Selected (3)')

    await userEvent.click(selectAll())
    expect(selectAll()).toHaveAttribute('data-state', 'unchecked')
    expect(discardButton()).toBeDisabled()

    await userEvent.click(rowBox('src/app.ts'))
    await userEvent.click(rowBox('notes.txt'))
    expect(selectAll()).toHaveAttribute('data-state', 'indeterminate')
    expect(label()).toBe('Select All')
    expect(discardButton()).toHaveTextContent('Discard Selected (2)')

    await userEvent.click(selectAll())
    expect(selectAll()).toHaveAttribute('data-state', 'checked')
    expect(['src/app.ts', 'notes.txt', 'lib/old.c'].map((p) => rowBox(p).dataset.state)).toEqual([
      'checked',
      'checked',
      'checked',
    ])
  })

  it('sends a mixed selection in the order ticked, with a row that has left the list as tracked', async () => {
    const { invoke, rerender } = renderPane(workingTree(threeFiles), {
      discard_working_tree_files: () => ({ succeeded: [], failed: [] }),
    })
    await userEvent.click(rowBox('lib/old.c'))
    await userEvent.click(rowBox('notes.txt'))
    await userEvent.click(rowBox('src/app.ts'))
    // notes.txt was deleted outside the program; src/app.ts became untracked, which is
    // another row: the one ticked stays ticked and the untracked one is not.
    rerender(workingTree([file('src/app.ts', 'untracked'), file('lib/old.c', 'deleted')]))
    expect(discardButton()).toHaveTextContent('Discard Selected (3)')
    expect(rowBox('src/app.ts')).toHaveAttribute('data-state', 'unchecked')

    await userEvent.click(discardButton())
    expect(dialogPaths()).toEqual(['lib/old.c', 'notes.txt', 'src/app.ts'])
    expect(within(dialog()).getByText('Target: 3 tracked, 0 untracked')).toBeInTheDocument()
    expect(within(dialog()).getByRole('button', { name: 'Cancel' })).toHaveFocus()

    await userEvent.click(within(dialog()).getByRole('button', { name: 'Discard' }))
    expect(invoke).toHaveBeenCalledWith('discard_working_tree_files', {
      targetPath: repository.path,
      targets: [
        { path: 'lib/old.c', is_untracked: false },
        { path: 'notes.txt', is_untracked: false },
        { path: 'src/app.ts', is_untracked: false },
      ],
    })
  })

  describe('a path listed twice, deleted in the index and untracked on disk', () => {
    const twice = [file('same.txt', 'deleted'), file('same.txt', 'untracked')]
    const rowBoxes = () => screen.getAllByRole('checkbox', { name: 'Select same.txt', hidden: true })
    const states = () => rowBoxes().map((box) => box.dataset.state)

    it.each([
      { ticked: [0], dialog: 'Target: 1 tracked, 0 untracked', sent: [false] },
      { ticked: [1], dialog: 'Target: 0 tracked, 1 untracked', sent: [true] },
      { ticked: [1, 0], dialog: 'Target: 1 tracked, 1 untracked', sent: [true, false] },
    ])('ticking rows $ticked ticks and sends exactly those rows', async ({ ticked, dialog: summary, sent }) => {
      const { invoke } = renderPane(workingTree(twice), {
        discard_working_tree_files: () => ({ succeeded: [], failed: [] }),
      })
      for (const index of ticked) await userEvent.click(rowBoxes()[index])
      expect(states()).toEqual([0, 1].map((i) => (ticked.includes(i) ? 'checked' : 'unchecked')))
      expect(discardButton()).toHaveTextContent(`Discard Selected (${ticked.length})`)

      await userEvent.click(discardButton())
      expect(dialogPaths()).toEqual(sent.map(() => 'same.txt'))
      expect(within(dialog()).getByText(summary)).toBeInTheDocument()
      await userEvent.click(within(dialog()).getByRole('button', { name: 'Discard' }))
      expect(invoke).toHaveBeenCalledWith('discard_working_tree_files', {
        targetPath: repository.path,
        targets: sent.map((is_untracked) => ({ path: 'same.txt', is_untracked })),
      })
    })

    it('keeps the failed row ticked, not its twin', async () => {
      renderPane(workingTree([...twice, file('a.txt', 'modified')]), {
        discard_working_tree_files: () => ({
          succeeded: ['a.txt'],
          failed: [{ path: 'same.txt', error: 'ExecError { message: "untracked" }' }],
        }),
      })
      await userEvent.click(rowBoxes()[0])
      await userEvent.click(rowBox('a.txt'))
      await userEvent.click(discardButton())
      await userEvent.click(within(dialog()).getByRole('button', { name: 'Discard' }))
      expect(await screen.findByText(`Failed to discard some files: ${isolated('same.txt')}`)).toBeInTheDocument()
      expect(states()).toEqual(['checked', 'unchecked'])
      expect(rowBox('a.txt')).toHaveAttribute('data-state', 'unchecked')
    })
  })

  it('names both paths of a rename in the confirmation and sends the new one', async () => {
    const { invoke } = renderPane(workingTree([file('b.txt', 'renamed', 'a.txt')]), {
      discard_working_tree_files: () => ({ succeeded: ['b.txt'], failed: [] }),
    })
    await userEvent.click(rowBox('b.txt'))
    await userEvent.click(discardButton())
    expect(dialogPaths()).toEqual(['a.txt → b.txt'])
    await userEvent.click(within(dialog()).getByRole('button', { name: 'Discard' }))
    expect(invoke).toHaveBeenCalledWith('discard_working_tree_files', {
      targetPath: repository.path,
      targets: [{ path: 'b.txt', is_untracked: false }],
    })
  })

  it('is kept across another detail and offers nothing to select for a clean tree', () => {
    const { rerender } = renderPane(workingTree([]))
    expect(screen.getByText('Working directory is clean (no changes)')).toBeInTheDocument()
    expect(document.getElementById('select-all-files')).toBeNull()
    expect(screen.queryByRole('button', { name: /Discard Selected/ })).toBeNull()
    expect(screen.getByText('Changed Files: 0')).toBeInTheDocument()
    rerender(workingTree(threeFiles))
    expect(screen.getByText('Changed Files: 3')).toBeInTheDocument()
  })
})

describe('CommitDetailPane discard outcomes', () => {
  async function discardAllThree(result: DiscardResult | (() => never)) {
    const pane = renderPane(workingTree(threeFiles), {
      discard_working_tree_files: typeof result === 'function' ? result : () => result,
    })
    await userEvent.click(rowBox('src/app.ts'))
    await userEvent.click(rowBox('notes.txt'))
    await userEvent.click(rowBox('lib/old.c'))
    await userEvent.click(discardButton())
    await userEvent.click(within(dialog()).getByRole('button', { name: 'Discard' }))
    return pane
  }
  const selectedPaths = () =>
    ['src/app.ts', 'notes.txt', 'lib/old.c'].filter((p) => rowBox(p).dataset.state === 'checked')

  it.each([
    {
      outcome: 'all discarded',
      result: { succeeded: ['src/app.ts', 'notes.txt', 'lib/old.c'], failed: [] },
      toast: 'Changes discarded successfully',
      selectionAfter: [],
    },
    {
      outcome: 'partly discarded',
      result: {
        succeeded: ['src/app.ts'],
        failed: [
          { path: 'notes.txt', error: 'ExecError { message: "locked" }' },
          { path: 'lib/old.c', error: 'ExecError { message: "busy" }' },
        ],
      },
      toast: `Failed to discard some files: ${isolated('notes.txt')}, ${isolated('lib/old.c')}`,
      selectionAfter: ['notes.txt', 'lib/old.c'],
    },
    {
      outcome: 'nothing discarded',
      result: {
        succeeded: [],
        failed: [
          { path: 'src/app.ts', error: 'E1' },
          { path: 'notes.txt', error: 'E2' },
          { path: 'lib/old.c', error: 'E3' },
        ],
      },
      toast: `Failed to discard some files: ${['E1', 'E2', 'E3'].map(isolated).join(', ')}`,
      selectionAfter: ['src/app.ts', 'notes.txt', 'lib/old.c'],
    },
    {
      outcome: 'discarded with a copy kept',
      result: {
        succeeded: ['src/app.ts', 'notes.txt', 'lib/old.c'],
        failed: [],
        kept: [{ path: 'notes.txt', copy: '/r/.git/ostrel-discard/1-2-0/0' }],
      },
      toast: `Discarded, but a copy could not be deleted and is kept (delete it yourself): ${isolated('notes.txt')} → ${isolated('/r/.git/ostrel-discard/1-2-0/0')}`,
      selectionAfter: [],
    },
  ])('$outcome: toast, selection, dialog closed, tree reloaded', async (c) => {
    const { onRefreshWorkingTree } = await discardAllThree(c.result)
    expect(await screen.findByText(c.toast)).toBeInTheDocument()
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull())
    expect(onRefreshWorkingTree).toHaveBeenCalledOnce()
    expect(selectedPaths()).toEqual(c.selectionAfter)
  })

  it('a rejected discard keeps the dialog, its targets and the selection, and reloads nothing', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
    const { onRefreshWorkingTree } = await discardAllThree(() => {
      throw { code: 'ExecError', details: { message: 'Command git failed', stderr: 'x' } }
    })
    expect(
      await screen.findByText(`Failed to discard changes: ${isolated('Command git failed')}`),
    ).toBeInTheDocument()
    expect(dialogPaths()).toEqual(['src/app.ts', 'notes.txt', 'lib/old.c'])
    expect(within(dialog()).getByRole('button', { name: 'Discard' })).toBeEnabled()
    expect(onRefreshWorkingTree).not.toHaveBeenCalled()
    expect(selectedPaths()).toHaveLength(3)
    expect(consoleError).toHaveBeenCalled()
  })

  it('quick discard targets one file, keeps the selection, and cannot be closed while running', async () => {
    let answer: (result: DiscardResult) => void = () => {}
    const { invoke } = renderPane(workingTree(threeFiles), {
      discard_working_tree_files: () => new Promise<DiscardResult>((resolve) => (answer = resolve)),
    })
    await userEvent.click(rowBox('src/app.ts'))
    const untrackedRow = document.querySelector('[data-file-path="notes.txt"]') as HTMLElement
    await userEvent.click(within(untrackedRow).getByRole('button', { name: 'Discard this change' }))
    expect(dialogPaths()).toEqual(['notes.txt'])
    expect(within(dialog()).getByText('Target: 0 tracked, 1 untracked')).toBeInTheDocument()

    await userEvent.click(within(dialog()).getByRole('button', { name: 'Discard' }))
    expect(invoke).toHaveBeenCalledWith('discard_working_tree_files', {
      targetPath: repository.path,
      targets: [{ path: 'notes.txt', is_untracked: true }],
    })
    expect(within(dialog()).getByRole('button', { name: 'Discarding...' })).toBeDisabled()
    await userEvent.keyboard('{Escape}')
    await userEvent.click(within(dialog()).getByRole('button', { name: 'Close' }))
    fireEvent.pointerDown(document.body)
    expect(screen.getByRole('dialog')).toBeInTheDocument()

    await act(async () => answer({ succeeded: ['notes.txt'], failed: [] }))
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull())
    // A discard in which nothing failed empties the selection, after a quick discard too.
    expect(rowBox('src/app.ts')).toHaveAttribute('data-state', 'unchecked')
  })
})

describe('CommitDetailPane busy state', () => {
  it('shows "Discarding..." with both buttons disabled before the call goes out', async () => {
    let paint: () => void = () => {}
    const { invoke } = renderPane(workingTree(threeFiles), {
      discard_working_tree_files: () => ({ succeeded: ['notes.txt'], failed: [] }),
    })
    const row = document.querySelector('[data-file-path="notes.txt"]') as HTMLElement
    await userEvent.click(within(row).getByRole('button', { name: 'Discard this change' }))
    vi.mocked(afterPaint).mockImplementationOnce(() => new Promise((resolve) => (paint = resolve)))
    await userEvent.click(within(dialog()).getByRole('button', { name: 'Discard' }))

    expect(within(dialog()).getByRole('button', { name: 'Discarding...' })).toBeDisabled()
    expect(within(dialog()).getByRole('button', { name: 'Cancel' })).toBeDisabled()
    const discards = () => invoke.mock.calls.filter(([command]) => command === 'discard_working_tree_files')
    expect(discards()).toHaveLength(0)
    await act(async () => paint())
    expect(discards()).toHaveLength(1)
  })
})

describe('CommitDetailPane files and diffs', () => {
  it('shows a commit with its facts, status badges and paths', () => {
    renderPane(
      commit([
        file('docs/new.md', 'added'),
        file('src/main.c', 'modified'),
        file('old/gone.txt', 'deleted'),
        file('src/parse.c', 'renamed', 'src/parser.c'),
        file('src/moved.c', 'renamed'),
        file('x.bin', 'typechange'),
      ]),
    )
    expect(screen.getByText('Rename the parser')).toBeInTheDocument()
    expect(screen.getByText('Ada')).toBeInTheDocument()
    expect(screen.getByRole('button', { name: 'Copy commit hash' })).toHaveTextContent('0123456')
    expect(screen.getByText('Changed Files: 6')).toBeInTheDocument()
    expect(screen.queryByRole('checkbox')).toBeNull()
    const badges = [...document.querySelectorAll('[data-status]')].map((b) => b.textContent)
    expect(badges).toEqual(['Added', 'Modified', 'Deleted', 'Renamed', 'Renamed', 'typechange'])
    expect(screen.getByText('src/parser.c')).toHaveClass('line-through')
    expect(screen.getByText('old/gone.txt')).toHaveClass('line-through')
    expect(screen.getByText('src/parse.c')).not.toHaveClass('line-through')
    const unpairedRename = document.querySelector('[data-file-path="src/moved.c"]')!
    expect(within(unpairedRename as HTMLElement).getByText('src/')).toHaveClass(
      'text-muted-foreground',
    )
  })

  it('treats an absent file list as empty', () => {
    renderPane(commit(undefined))
    expect(screen.getByText('No changed files')).toBeInTheDocument()
    expect(screen.getByText('Changed Files: 0')).toBeInTheDocument()
  })

  it('opens a diff on a double click of the row, not of its own controls', async () => {
    const { invoke } = renderPane(workingTree(threeFiles), {
      open_file_diff_in_editor: () => null,
    })
    const row = document.querySelector('[data-file-path="src/app.ts"]') as HTMLElement
    await userEvent.dblClick(within(row).getByRole('checkbox'))
    await userEvent.dblClick(within(row).getByRole('button', { name: 'Copy file path' }))
    await userEvent.dblClick(within(row).getByRole('button', { name: 'Discard this change' }))
    await userEvent.keyboard('{Escape}')
    expect(invoke).not.toHaveBeenCalledWith('open_file_diff_in_editor', expect.anything())

    await userEvent.dblClick(within(row).getByText('app.ts'))
    expect(invoke).toHaveBeenCalledWith('open_file_diff_in_editor', {
      repoPath: repository.path,
      commitHash: WORKING_TREE,
      filePath: 'src/app.ts',
      oldPath: null,
      status: 'modified',
    })
  })

  it('sends a commit’s deleted file and rename, and reports a refused diff', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const detail = commit([file('old/gone.txt', 'deleted'), file('b.c', 'renamed', 'a.c')])
    const { invoke } = renderPane(detail, {
      open_file_diff_in_editor: (args) => {
        if ((args as { status: string }).status === 'renamed') throw 'code was not found'
        return null
      },
    })
    await userEvent.dblClick(screen.getByText('old/gone.txt'))
    await userEvent.dblClick(screen.getByText('b.c'))
    const sent = { repoPath: repository.path, commitHash: detail.hash }
    expect(invoke.mock.calls.map(([, args]) => args)).toEqual([
      { ...sent, filePath: 'old/gone.txt', oldPath: null, status: 'deleted' },
      { ...sent, filePath: 'b.c', oldPath: 'a.c', status: 'renamed' },
    ])
    expect(await screen.findByText(`差分の表示に失敗しました: ${isolated('code was not found')}`)).toBeInTheDocument()
  })

  it('copies a file path with a check mark, and says so when the clipboard refuses', async () => {
    const user = userEvent.setup()
    renderPane(workingTree(threeFiles))
    const row = document.querySelector('[data-file-path="src/app.ts"]') as HTMLElement
    await user.click(within(row).getByRole('button', { name: 'Copy file path' }))
    expect(await navigator.clipboard.readText()).toBe('src/app.ts')
    expect(await screen.findByText('File path copied to clipboard')).toBeInTheDocument()
    expect(row.querySelector('.lucide-check')).not.toBeNull()

    vi.spyOn(navigator.clipboard, 'writeText').mockRejectedValue(new Error('denied'))
    const other = document.querySelector('[data-file-path="notes.txt"]') as HTMLElement
    await user.click(within(other).getByRole('button', { name: 'Copy file path' }))
    expect(await screen.findByText('クリップボードへのコピーに失敗しました')).toBeInTheDocument()
    expect(other.querySelector('.lucide-check')).toBeNull()
  })
})

describe('CommitDetailPane with ten thousand files', () => {
  const ROW = 36
  const COUNT = 10_000
  const manyFiles = Array.from({ length: COUNT }, (_, i) =>
    file(`dir/${i}.txt`, i % 2 ? 'modified' : 'untracked'),
  )
  const drawnRows = () => document.querySelectorAll('[data-file-path]').length
  const fileViewport = () =>
    document
      .querySelector('[data-file-path]')!
      .closest<HTMLElement>('[data-slot="scroll-area-viewport"]')!
  const scrollFilesTo = (top: number) =>
    act(() => scrollViewport(fileViewport(), top, COUNT * ROW))
  const shown = (path: string) => document.querySelector(`[data-file-path="${path}"]`) !== null

  beforeEach(() => giveViewportsHeight(600))

  it.each([
    { mode: 'commit', detail: commit(manyFiles) },
    { mode: 'working tree', detail: workingTree(manyFiles) },
  ])('$mode: draws only the rows near the viewport; the last row opens its diff', async (c) => {
    const { invoke } = renderPane(c.detail, { open_file_diff_in_editor: () => null })
    expect(screen.getByText(`Changed Files: ${COUNT}`)).toBeInTheDocument()
    expect(drawnRows()).toBeLessThan(40)
    expect(shown('dir/0.txt')).toBe(true)

    scrollFilesTo(COUNT * ROW - 600)
    expect(drawnRows()).toBeLessThan(40)
    expect(shown('dir/0.txt')).toBe(false)
    await userEvent.dblClick(screen.getByText('9999.txt'))
    expect(invoke).toHaveBeenCalledWith('open_file_diff_in_editor', {
      repoPath: repository.path,
      commitHash: c.detail.hash,
      filePath: 'dir/9999.txt',
      oldPath: null,
      status: 'modified',
    })
  })

  it.each([
    { next: 'another commit', detail: { ...commit(manyFiles), hash: 'f'.repeat(40) }, top: true },
    { next: 'the same working tree again', detail: workingTree([...manyFiles]), top: false },
  ])('scrolled to the end, $next opens at the top: $top', ({ detail, top }) => {
    const { rerender } = renderPane(workingTree(manyFiles))
    scrollFilesTo(COUNT * ROW - 600)
    expect(shown('dir/0.txt')).toBe(false)

    rerender(detail)
    // A browser reports a changed position with a scroll event; jsdom does not.
    fireEvent.scroll(fileViewport())
    expect(fileViewport().scrollTop).toBe(top ? 0 : COUNT * ROW - 600)
    expect(shown('dir/0.txt')).toBe(top)
  })

  it('select-all ticks all 10,000, and each tick holds while its row scrolls away and back', async () => {
    renderPane(workingTree(manyFiles))
    await userEvent.click(selectAll())
    expect(discardButton()).toHaveTextContent(`Discard Selected (${COUNT})`)

    scrollFilesTo(COUNT * ROW - 600)
    expect(rowBox('dir/9999.txt')).toHaveAttribute('data-state', 'checked')
    await userEvent.click(rowBox('dir/9998.txt'))
    expect(selectAll()).toHaveAttribute('data-state', 'indeterminate')

    scrollFilesTo(0)
    expect(shown('dir/9999.txt')).toBe(false)
    expect(rowBox('dir/0.txt')).toHaveAttribute('data-state', 'checked')
    scrollFilesTo(COUNT * ROW - 600)
    expect(rowBox('dir/9998.txt')).toHaveAttribute('data-state', 'unchecked')
    expect(rowBox('dir/9999.txt')).toHaveAttribute('data-state', 'checked')
    expect(discardButton()).toHaveTextContent(`Discard Selected (${COUNT - 1})`)
  })

  it('confirms all 10,000 with only a window of them listed, and sends every one', async () => {
    const { invoke } = renderPane(workingTree(manyFiles), {
      discard_working_tree_files: () => ({ succeeded: [], failed: [] }),
    })
    await userEvent.click(selectAll())
    // The confirmation's box of targets is 160 px high; jsdom lays nothing out.
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(160)
    await userEvent.click(discardButton())
    expect(within(dialog()).getByText('Target: 5000 tracked, 5000 untracked')).toBeInTheDocument()
    expect(dialogPaths().length).toBeLessThan(40)
    expect(dialogPaths()[0]).toBe('dir/0.txt')

    await userEvent.click(within(dialog()).getByRole('button', { name: 'Discard' }))
    const [, sent] = invoke.mock.calls.find(([command]) => command === 'discard_working_tree_files')!
    const targets = (sent as { targets: { path: string }[] }).targets
    expect(targets).toHaveLength(COUNT)
    expect(targets.at(-1)).toEqual({ path: 'dir/9999.txt', is_untracked: false })
  })

  it('keeps the focused row while it is scrolled away; Tab goes on to the next row and back', async () => {
    renderPane(workingTree(manyFiles))
    act(() => rowBox('dir/2.txt').focus())
    scrollFilesTo(5_000 * ROW)
    expect(rowBox('dir/2.txt')).toHaveFocus()
    expect(shown('dir/3.txt')).toBe(false)

    const row = document.querySelector<HTMLElement>('[data-file-path="dir/2.txt"]')!
    await userEvent.tab()
    expect(within(row).getByRole('button', { name: 'Discard this change' })).toHaveFocus()
    await userEvent.tab()
    expect(within(row).getByRole('button', { name: 'Copy file path' })).toHaveFocus()
    await userEvent.tab()
    expect(rowBox('dir/3.txt')).toHaveFocus()
    expect(shown('dir/2.txt')).toBe(false)

    await userEvent.tab({ shift: true })
    expect(rowBox('dir/2.txt')).toHaveFocus()
    expect(shown('dir/5000.txt')).toBe(true)
  })
})
