import { act, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { TooltipProvider } from '@/components/ui/tooltip'
import type { CommitInfo } from '@/lib/commit-info'
import type { RepositoryInfo } from '@/lib/repository-info'
import { showToast } from '@/lib/show-toast'
import { fakeBridge } from '@/test/fake-bridge'
import { commitLog, deferred, linearHistory } from '@/test/fake-history'
import { giveViewportsHeight, scrollViewport } from '@/test/scroll-viewport'
import { HistoryView } from './history-view'
import { isolated } from '@/test/isolated-text'

const alpha: RepositoryInfo = { name: 'alpha', path: '/ghq/alpha' }
const beta: RepositoryInfo = { name: 'beta', path: '/ghq/beta' }

function view(repository: RepositoryInfo, refreshKey = 0) {
  return (
    <TooltipProvider>
      <HistoryView repository={repository} refreshKey={refreshKey} />
    </TooltipProvider>
  )
}

const listBridge = (logs: Record<string, (args: object) => unknown>) =>
  fakeBridge({
    list_branches: () => [],
    list_tags: () => [],
    get_commit_log: (args) => logs[(args as { targetPath: string }).targetPath](args),
    get_commit_detail: (args) => ({
      hash: (args as { commitHash: string }).commitHash,
      message: 'detail',
      author: 'Ada',
      date: '2024-05-01 13:45:10',
      files: [],
      diff: '',
    }),
  })

const logRequests = (bridge: ReturnType<typeof fakeBridge>) =>
  bridge.mock.calls.filter(([command]) => command === 'get_commit_log').map(([, args]) => args)

const commitsTitle = (count: number) => screen.findByRole('heading', { name: `Commits (${count})` })
const commitViewport = () =>
  screen.getByRole('list').closest<HTMLElement>('[data-slot="scroll-area-viewport"]')!
const scrollToEnd = () => act(() => scrollViewport(commitViewport(), 10_000, 10_400))

beforeEach(() => giveViewportsHeight(600))

describe('HistoryView paging', () => {
  it('offers the next page after a full one, and ends on an empty page', async () => {
    const bridge = listBridge({ [alpha.path]: commitLog(linearHistory(100)) })
    render(view(alpha))
    await commitsTitle(100)
    await userEvent.click(screen.getByRole('button', { name: 'Load more commits' }))
    expect(await screen.findByText('All commits loaded (100)')).toBeInTheDocument()
    expect(screen.queryByRole('button', { name: 'Load more commits' })).toBeNull()
    expect(logRequests(bridge)).toEqual([
      { targetPath: alpha.path, maxCount: 100, skip: 0 },
      { targetPath: alpha.path, maxCount: 100, skip: 100 },
    ])
  })

  it('loads 250 commits as pages of 100, 100 and 50 while scrolling, then asks nothing more', async () => {
    const bridge = listBridge({ [alpha.path]: commitLog(linearHistory(250)) })
    render(view(alpha))
    await commitsTitle(100)
    scrollToEnd()
    await commitsTitle(200)
    scrollToEnd()
    await commitsTitle(250)
    expect(screen.getByText('All commits loaded (250)')).toBeInTheDocument()
    scrollToEnd()
    expect(logRequests(bridge).map((args) => (args as { skip: number }).skip)).toEqual([0, 100, 200])
    // Only the rows near the viewport are in the document, the last ones now.
    const rows = document.querySelectorAll('[data-hash]')
    expect(rows.length).toBeLessThan(60)
    expect(rows[rows.length - 1]).toHaveAttribute('data-hash', 'c249')
  })

  it('starts one request for two scrolls near the end in quick succession', async () => {
    const page = deferred<CommitInfo[]>()
    const history = linearHistory(150)
    const bridge = listBridge({
      [alpha.path]: (args) => ((args as { skip: number }).skip === 0 ? history.slice(0, 100) : page.promise),
    })
    render(view(alpha))
    await commitsTitle(100)
    scrollToEnd()
    scrollToEnd()
    expect(screen.getByText('Loading more commits...')).toBeInTheDocument()
    await act(async () => page.resolve(history.slice(100)))
    await commitsTitle(150)
    expect(logRequests(bridge)).toHaveLength(2)
  })

  it('keeps the button after a failed page, with the error in a toast and the console', async () => {
    const toast = vi.spyOn(showToast, 'error').mockImplementation(() => '')
    const console_ = vi.spyOn(console, 'error').mockImplementation(() => {})
    const history = linearHistory(100)
    const failure = { code: 'ExecError', details: { message: 'Command git failed', stderr: 'x' } }
    listBridge({
      [alpha.path]: (args) => {
        if ((args as { skip: number }).skip === 0) return history
        throw failure
      },
    })
    render(view(alpha))
    await commitsTitle(100)
    await userEvent.click(screen.getByRole('button', { name: 'Load more commits' }))
    await waitFor(() =>
      expect(toast).toHaveBeenCalledWith(`コミットの追加取得に失敗しました: ${isolated('Command git failed')}`),
    )
    expect(console_).toHaveBeenCalledWith('Failed to load more commits:', failure)
    expect(await screen.findByRole('button', { name: 'Load more commits' })).toBeInTheDocument()
    expect(screen.getByRole('heading', { name: 'Commits (100)' })).toBeInTheDocument()
  })
})

describe('HistoryView late replies', () => {
  it('drops a page of the repository left behind', async () => {
    const alphaPage = deferred<CommitInfo[]>()
    const alphaHistory = linearHistory(100, 'a')
    listBridge({
      [alpha.path]: (args) =>
        (args as { skip: number }).skip === 0 ? alphaHistory : alphaPage.promise,
      [beta.path]: commitLog(linearHistory(3, 'b')),
    })
    const { rerender } = render(view(alpha))
    await commitsTitle(100)
    await userEvent.click(screen.getByRole('button', { name: 'Load more commits' }))
    rerender(view(beta))
    await commitsTitle(3)
    await act(async () => alphaPage.resolve(linearHistory(100, 'late')))
    expect(screen.getByRole('heading', { name: 'Commits (3)' })).toBeInTheDocument()
    expect(screen.getByText('All commits loaded (3)')).toBeInTheDocument()
  })

  it('drops the first load of the repository left behind when it answers last', async () => {
    const alphaLog = deferred<CommitInfo[]>()
    listBridge({
      [alpha.path]: () => alphaLog.promise,
      [beta.path]: commitLog(linearHistory(3, 'b')),
    })
    const { rerender } = render(view(alpha))
    rerender(view(beta))
    await commitsTitle(3)
    await act(async () => alphaLog.resolve(linearHistory(7, 'a')))
    expect(screen.getByRole('heading', { name: 'Commits (3)' })).toBeInTheDocument()
  })
})

describe('HistoryView selection and refresh', () => {
  it('selects a clicked row at once, and a refresh clears the selection and reloads page 1', async () => {
    const bridge = listBridge({ [alpha.path]: commitLog(linearHistory(250)) })
    const { rerender } = render(view(alpha))
    await commitsTitle(100)
    scrollToEnd()
    await commitsTitle(200)
    act(() => scrollViewport(commitViewport(), 0, 6_400))
    const row = screen.getByText('commit c1').closest<HTMLElement>('[data-hash]')!
    await userEvent.click(within(row).getByRole('button', { name: 'Copy commit hash' }))
    expect(row).toHaveAttribute('aria-selected', 'false')
    expect(bridge).not.toHaveBeenCalledWith('get_commit_detail', expect.anything())
    await userEvent.click(row)
    expect(row).toHaveAttribute('aria-selected', 'true')
    expect(bridge).toHaveBeenCalledWith('get_commit_detail', { targetPath: alpha.path, commitHash: 'c1' })
    expect(screen.queryByText('Select a commit to view changed files')).toBeNull()

    rerender(view(alpha, 1))
    expect(await screen.findByText('Select a commit to view changed files')).toBeInTheDocument()
    await commitsTitle(100)
    expect(screen.getByText('commit c1').closest('[data-hash]')).toHaveAttribute('aria-selected', 'false')
  })
})

describe('HistoryView virtual list', () => {
  it('keeps the row holding the keyboard focus while it is scrolled out of view', async () => {
    listBridge({ [alpha.path]: commitLog(linearHistory(100)) })
    render(view(alpha))
    await commitsTitle(100)
    const row = screen.getByText('commit c2').closest<HTMLElement>('[data-hash]')!
    const hashButton = within(row).getByRole('button', { name: 'Copy commit hash' })
    act(() => hashButton.focus())
    act(() => scrollViewport(commitViewport(), 2_400, 3_248))
    expect(screen.queryByText('commit c5')).toBeNull()
    expect(screen.getByText('commit c80')).toBeInTheDocument()
    expect(hashButton).toHaveFocus()
  })
})

describe('HistoryView commit row tooltips', () => {
  it('shows the whole date over the day on hover, and the hash tooltip on keyboard focus', async () => {
    const user = userEvent.setup()
    listBridge({ [alpha.path]: commitLog(linearHistory(100)) })
    render(view(alpha))
    await commitsTitle(100)
    const row = screen.getByText('commit c3').closest<HTMLElement>('[data-hash]')!
    const day = within(row).getByText('2024-05-01')

    await user.hover(day)
    expect(await screen.findByRole('tooltip')).toHaveTextContent('2024-05-01 13:45:10')
    await user.unhover(day)
    await waitFor(() => expect(screen.queryByRole('tooltip')).toBeNull())

    const hashButton = within(row).getByRole('button', { name: 'Copy commit hash' })
    act(() => hashButton.focus())
    expect(await screen.findByRole('tooltip')).toHaveTextContent('Copy commit hash')
    expect(hashButton).toHaveFocus()
    expect(row).toHaveAttribute('aria-selected', 'false')
  })
})

describe('HistoryView graph toggle', () => {
  it.each([
    [null, true],
    ['true', true],
    ['false', false],
    ['yes', false],
  ])('stored value %s shows the graph: %s; a click stores the flip', async (stored, shown) => {
    if (stored !== null) localStorage.setItem('ostrel_show_commit_graph', stored)
    listBridge({ [alpha.path]: commitLog(linearHistory(3)) })
    render(view(alpha))
    await commitsTitle(3)
    const header = screen.getByText('Hash').parentElement!
    expect(within(header).queryByText('Graph') !== null).toBe(shown)
    await userEvent.click(screen.getByTitle('Toggle Graph'))
    expect(localStorage.getItem('ostrel_show_commit_graph')).toBe(String(!shown))
    expect(within(header).queryByText('Graph') !== null).toBe(!shown)
  })
})
