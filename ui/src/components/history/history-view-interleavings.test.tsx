import { act, render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { TooltipProvider } from '@/components/ui/tooltip'
import type { CommitInfo } from '@/lib/commit-info'
import type { RepositoryInfo } from '@/lib/repository-info'
import { branch, linearHistory } from '@/test/fake-history'
import { giveViewportsHeight, scrollViewport } from '@/test/scroll-viewport'
import { serialBridge } from '@/test/serial-bridge'
import { HistoryView } from './history-view'

const alpha: RepositoryInfo = { name: 'alpha', path: '/ghq/alpha' }
const beta: RepositoryInfo = { name: 'beta', path: '/ghq/beta' }

type Step =
  | 'select beta'
  | 'refresh'
  | 'switch branch'
  | 'load more'
  | 'answer'
  | 'answer one'
  | 'beta fails'

/**
 * The history view on alpha (250 commits, first page shown) beside beta (100 commits), with a
 * bridge that answers one call at a time in the order asked, when a step says so. A refresh
 * stands for a fetch that brought one new commit, `new0`, to the top of alpha's log.
 */
async function openAlpha() {
  const logs: Record<string, CommitInfo[]> = {
    [alpha.path]: linearHistory(250, 'a'),
    [beta.path]: linearHistory(100, 'b'),
  }
  const failing = new Set<string>()
  vi.spyOn(console, 'error').mockImplementation(() => {}) // a failed load is only logged
  const bridge = serialBridge({
    list_branches: (args) => {
      const { targetPath } = args as { targetPath: string }
      if (failing.has(targetPath)) throw { code: 'ExecError', details: { message: 'gone' } }
      return [branch('main', { is_current: true }), branch('topic')]
    },
    list_tags: () => [],
    get_commit_log: (args) => {
      const { targetPath, skip, maxCount } = args as { targetPath: string; skip: number; maxCount: number }
      return logs[targetPath].slice(skip, skip + maxCount)
    },
    switch_branch: () => null,
  })
  let shown = { repository: alpha, refreshKey: 0 }
  const ui = () => (
    <TooltipProvider>
      <HistoryView repository={shown.repository} refreshKey={shown.refreshKey} />
    </TooltipProvider>
  )
  const { rerender } = render(ui())
  await bridge.answer()
  await screen.findByRole('heading', { name: 'Commits (100)' })
  const asked = bridge.invoke.mock.calls.length

  const steps: Record<Step, () => Promise<void> | void> = {
    'select beta': () => {
      shown = { ...shown, repository: beta }
      rerender(ui())
    },
    refresh: () => {
      logs[alpha.path] = [...linearHistory(1, 'new'), ...logs[alpha.path]]
      shown = { ...shown, refreshKey: shown.refreshKey + 1 }
      rerender(ui())
    },
    'switch branch': async () => {
      const topic = screen.getByTitle((title) => title.startsWith('topic ('))
      await userEvent.dblClick(topic)
    },
    'load more': () => userEvent.click(screen.getByRole('button', { name: 'Load more commits' })),
    answer: () => bridge.answer(),
    'answer one': () => bridge.answer(1),
    'beta fails': () => void failing.add(beta.path),
  }
  return {
    run: async (names: readonly Step[]) => {
      for (const name of names) await steps[name]()
    },
    /** The pages asked since alpha's first one, as repository name and skip. */
    pagesAsked: () =>
      bridge.invoke.mock.calls
        .slice(asked)
        .filter(([command]) => command === 'get_commit_log')
        .map(([, args]) => {
          const { targetPath, skip } = args as { targetPath: string; skip: number }
          return `${targetPath === alpha.path ? 'alpha' : 'beta'} ${skip}`
        }),
  }
}

const commitViewport = () =>
  screen.getByRole('list').closest<HTMLElement>('[data-slot="scroll-area-viewport"]')!
const shownRows = () => ({
  count: Number(/\((\d+)\)/.exec(screen.getByRole('heading', { name: /^Commits/ }).textContent!)![1]),
  first: document.querySelector('[data-index="0"]')?.getAttribute('data-hash'),
})

beforeEach(() => giveViewportsHeight(600))

describe('HistoryView pages and loads asked in every order', () => {
  const more = 'Load more commits'
  it.each<{ when: string; steps: Step[]; first: string; count: number; footer: string; asked: string[] }>([
    {
      when: 'a page asked before a repository switch',
      steps: ['load more', 'select beta', 'answer'],
      ...{ first: 'b0', count: 100, footer: more, asked: ['alpha 100', 'beta 0'] },
    },
    {
      when: 'a page asked while the switch loads',
      steps: ['select beta', 'load more', 'answer'],
      ...{ first: 'b0', count: 100, footer: more, asked: ['beta 0'] },
    },
    {
      when: 'a page asked after the switch loaded',
      steps: ['select beta', 'answer', 'load more', 'answer'],
      ...{ first: 'b0', count: 100, footer: 'All commits loaded (100)', asked: ['beta 0', 'beta 100'] },
    },
    {
      when: 'a page asked after the switch failed to load',
      steps: ['beta fails', 'select beta', 'answer', 'load more', 'answer'],
      ...{ first: 'b0', count: 100, footer: more, asked: ['beta 0', 'beta 0'] },
    },
    {
      when: 'a page asked before a refresh',
      steps: ['load more', 'refresh', 'answer'],
      ...{ first: 'new0', count: 100, footer: more, asked: ['alpha 100', 'alpha 0'] },
    },
    {
      when: 'a page asked while a refresh loads',
      steps: ['load more', 'answer', 'refresh', 'load more', 'answer'],
      ...{ first: 'new0', count: 100, footer: more, asked: ['alpha 100', 'alpha 0'] },
    },
    {
      when: 'a page asked after a refresh loaded',
      steps: ['refresh', 'answer', 'load more', 'answer'],
      ...{ first: 'new0', count: 200, footer: more, asked: ['alpha 0', 'alpha 100'] },
    },
    {
      when: "a page asked while a branch switch's reload runs",
      steps: ['switch branch', 'answer one', 'load more', 'answer'],
      ...{ first: 'a0', count: 100, footer: more, asked: ['alpha 0'] },
    },
  ])('$when: the list shows $count rows from $first', async ({ steps, first, count, footer, asked }) => {
    const history = await openAlpha()
    await history.run(steps)
    expect(shownRows()).toEqual({ count, first })
    expect(screen.getByText(footer)).toBeInTheDocument()
    expect(history.pagesAsked()).toEqual(asked)
  })
})

describe('HistoryView scroll position', () => {
  const top = { scrollTop: 0, where: 'back at its top' }
  it.each<{ when: string; steps: Step[]; scrollTop: number; where: string }>([
    { when: 'another repository is selected', steps: ['select beta', 'answer'], ...top },
    { when: 'a refresh reloads page 1', steps: ['refresh', 'answer'], ...top },
    { when: 'a branch switch reloads page 1', steps: ['switch branch', 'answer'], ...top },
    { when: 'a page is appended', steps: ['load more', 'answer'], scrollTop: 3_000, where: 'kept' },
  ])('scrolled down, the list is $where when $when', async ({ steps, scrollTop }) => {
    const history = await openAlpha()
    act(() => scrollViewport(commitViewport(), 3_000, 4_148))
    await history.run(steps)
    expect(commitViewport().scrollTop).toBe(scrollTop)
    expect(shownRows().count).toBe(steps[0] === 'load more' ? 200 : 100)
  })
})
