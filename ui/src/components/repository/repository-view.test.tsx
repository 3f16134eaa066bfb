import { act, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { TooltipProvider } from '@/components/ui/tooltip'
import { afterPaint } from '@/lib/after-paint'
import type { RepositoryInfo } from '@/lib/repository-info'
import { showToast } from '@/lib/show-toast'
import { fakeBridge } from '@/test/fake-bridge'
import { branch, deferred, linearHistory } from '@/test/fake-history'
import { giveViewportsHeight } from '@/test/scroll-viewport'
import { RepositoryView } from './repository-view'
import { isolated } from '@/test/isolated-text'

const alpha: RepositoryInfo = { name: 'alpha', path: '/ghq/alpha' }
const beta: RepositoryInfo = { name: 'beta', path: '/ghq/beta' }

const view = (repository: RepositoryInfo) => (
  <TooltipProvider>
    <RepositoryView repository={repository} />
  </TooltipProvider>
)

function repositoryBridge(remote: (command: string) => unknown = () => '') {
  return fakeBridge({
    list_branches: () => [branch('main', { is_current: true, ahead: 0, behind: 3 })],
    list_tags: () => [],
    get_commit_log: () => linearHistory(2),
    git_fetch: () => remote('git_fetch'),
    git_pull: () => remote('git_pull'),
    git_push: () => remote('git_push'),
  })
}

const callsOf = (bridge: ReturnType<typeof fakeBridge>, command: string, targetPath = alpha.path) =>
  bridge.mock.calls.filter(
    ([name, args]) => name === command && (args as { targetPath: string }).targetPath === targetPath,
  ).length

beforeEach(() => giveViewportsHeight(600))

describe('RepositoryView remote actions', () => {
  const authFailed = { code: 'AuthFailed', details: { message: 'fatal: could not read from remote' } }
  const cannotStart = { code: 'ExecError', details: { message: 'Push error', stderr: 'program not found' } }
  const conflicted = {
    value: 'Fast-forward\n',
    warning: 'Applying autostash resulted in conflicts.\nYour changes are safe in the stash.\n',
  }

  // What each outcome reloads: a success (also one with a warning) the header's branches and
  // the history; a failure nothing, but a failed push the header's branches, whose ahead and
  // behind counts may have changed.
  it.each([
    ['Fetch', 'git_fetch', 'succeeds', 'success', `Fetch completed for ${isolated('alpha')}`, 2, 1, 'done\n'],
    ['Pull', 'git_pull', 'succeeds', 'success', `Pull completed for ${isolated('alpha')}`, 2, 1, 'done\n'],
    ['Push', 'git_push', 'succeeds', 'success', `Push completed for ${isolated('alpha')}`, 2, 1, 'done\n'],
    ['Pull', 'git_pull', 'succeeds, leaving the changes in the stash', 'warning', `Pull completed for ${isolated('alpha')}, with a warning: ${isolated(conflicted.warning)}`, 2, 1, conflicted],
    ['Fetch', 'git_fetch', 'fails in git', 'error', `Fetch failed for ${isolated('alpha')}: ${isolated('fatal: could not read from remote')}`, 0, 0, authFailed],
    ['Pull', 'git_pull', 'fails in git', 'error', `Pull failed for ${isolated('alpha')}: ${isolated('fatal: could not read from remote')}`, 0, 0, authFailed],
    ['Push', 'git_push', 'fails in git', 'error', `Push failed for ${isolated('alpha')}: ${isolated('fatal: could not read from remote')}`, 1, 0, authFailed],
    ['Push', 'git_push', 'cannot start git', 'error', `Push failed for ${isolated('alpha')}: ${isolated('Push error')}`, 1, 0, cannotStart],
  ] as const)('%s (%s) %s: %s toast "%s"', async (button, command, _outcome, kind, text, branchLoads, logLoads, reply) => {
    const toasts = {
      success: vi.spyOn(showToast, 'success').mockImplementation(() => ''),
      warning: vi.spyOn(showToast, 'warning').mockImplementation(() => ''),
      error: vi.spyOn(showToast, 'error').mockImplementation(() => ''),
    }
    const bridge = repositoryBridge(() => {
      if (kind === 'error') throw reply
      return reply
    })
    render(view(alpha))
    await screen.findByRole('heading', { name: 'Commits (2)' })
    const before = { branches: callsOf(bridge, 'list_branches'), log: callsOf(bridge, 'get_commit_log') }

    await userEvent.click(screen.getByRole('button', { name: button }))
    await waitFor(() => expect(toasts[kind]).toHaveBeenCalledWith(text))
    for (const other of Object.keys(toasts) as (keyof typeof toasts)[])
      if (other !== kind) expect(toasts[other]).not.toHaveBeenCalled()
    expect(bridge).toHaveBeenCalledWith(command, { targetPath: alpha.path })
    await waitFor(() => expect(callsOf(bridge, 'get_commit_log')).toBe(before.log + logLoads))
    await waitFor(() => expect(callsOf(bridge, 'list_branches')).toBe(before.branches + branchLoads))
    expect(screen.queryByTestId('busy-overlay')).toBeNull()
  })

  it('covers the view and disables the three buttons while one runs', async () => {
    const pull = deferred<string>()
    repositoryBridge(() => pull.promise)
    render(view(alpha))
    await userEvent.click(await screen.findByRole('button', { name: 'Pull' }))
    expect(screen.getByTestId('busy-overlay')).toHaveTextContent('Loading...')
    for (const name of ['Fetch', 'Pull', 'Push'])
      expect(screen.getByRole('button', { name })).toBeDisabled()
    await act(async () => pull.resolve(''))
    expect(screen.queryByTestId('busy-overlay')).toBeNull()
  })

  it.each(['Fetch', 'Pull', 'Push'])('%s: the overlay and the disabled buttons come before the call', async (name) => {
    const bridge = repositoryBridge()
    render(view(alpha))
    await screen.findByRole('heading', { name: 'Commits (2)' })
    let paint: () => void = () => {}
    vi.mocked(afterPaint).mockImplementationOnce(() => new Promise((resolve) => (paint = resolve)))
    await userEvent.click(screen.getByRole('button', { name }))

    expect(screen.getByTestId('busy-overlay')).toHaveTextContent('Loading...')
    for (const button of ['Fetch', 'Pull', 'Push'])
      expect(screen.getByRole('button', { name: button })).toBeDisabled()
    const command = `git_${name.toLowerCase()}`
    expect(callsOf(bridge, command)).toBe(0)
    await act(async () => paint())
    expect(callsOf(bridge, command)).toBe(1)
  })

  it.each([
    ['returns to the pressed button', false, 'Pull'],
    ['stays where the user put it meanwhile', true, 'Sidebar'],
  ] as const)('takes the keyboard while one runs; the focus then %s', async (_case, moveAway, endsOn) => {
    const pull = deferred<string>()
    repositoryBridge(() => pull.promise)
    render(
      <>
        <button type="button">Sidebar</button>
        {view(alpha)}
      </>,
    )
    const pullButton = await screen.findByRole('button', { name: 'Pull' })
    await userEvent.click(pullButton)
    const overlay = screen.getByTestId('busy-overlay')
    expect(pullButton.closest('[inert]')).not.toBeNull()
    for (const covered of screen.getAllByRole('tab')) expect(covered.closest('[inert]')).not.toBeNull()
    expect(screen.getByRole('button', { name: 'Sidebar' }).closest('[inert]')).toBeNull()
    expect(overlay.closest('[inert]')).toBeNull()
    expect(document.activeElement).toBe(overlay)

    if (moveAway) screen.getByRole('button', { name: 'Sidebar' }).focus()
    await act(async () => pull.resolve(''))
    expect(pullButton.closest('[inert]')).toBeNull()
    expect(document.activeElement).toBe(screen.getByRole('button', { name: endsOn }))
  })

  it.each([
    ['succeeds', 'success', `Fetch completed for ${isolated('alpha')}`],
    ['fails', 'error', `Fetch failed for ${isolated('alpha')}: ${isolated('offline')}`],
  ] as const)('names the repository of an outcome that %s after a move to another one, and reloads nothing there', async (outcome, kind, text) => {
    const shown = vi.spyOn(showToast, kind).mockImplementation(() => '')
    const fetch = deferred<string>()
    const bridge = repositoryBridge(() => fetch.promise)
    const { rerender } = render(view(alpha))
    await userEvent.click(await screen.findByRole('button', { name: 'Fetch' }))
    rerender(view(beta))
    await waitFor(() => expect(callsOf(bridge, 'get_commit_log', beta.path)).toBe(1))
    await act(async () =>
      outcome === 'succeeds' ? fetch.resolve('') : fetch.reject({ code: 'ExecError', details: { message: 'offline', stderr: '' } }),
    )
    expect(shown).toHaveBeenCalledWith(text)
    expect(screen.queryByTestId('busy-overlay')).toBeNull()
    expect(callsOf(bridge, 'get_commit_log', beta.path)).toBe(1)
    expect(callsOf(bridge, 'list_branches', beta.path)).toBe(2)
  })
})

describe('RepositoryView header', () => {
  it('shows the current branch with its behind count in the chip and on the Pull button', async () => {
    repositoryBridge()
    render(view(alpha))
    const chip = await screen.findByTestId('branch-chip')
    expect(within(chip).getByTitle('main')).toHaveTextContent('main')
    expect(within(chip).getByTitle('3 commit(s) to pull')).toHaveTextContent('3')
    expect(within(chip).queryByTitle(/to push/)).toBeNull()
    const pull = screen.getByRole('button', { name: 'Pull' })
    expect(pull.querySelector('[data-badge="behind"]')).toHaveTextContent('3')
    expect(screen.getByRole('button', { name: 'Push' }).querySelector('[data-badge]')).toBeNull()
  })

  it('shows only the open buttons and the mode switch in worktree mode', async () => {
    repositoryBridge()
    render(view(alpha))
    const tabs = screen.getByRole('tablist', { name: 'Repository View Mode' })
    await userEvent.click(within(tabs).getByRole('tab', { name: 'Worktrees' }))
    expect(within(tabs).getByRole('tab', { name: 'Worktrees' })).toHaveAttribute('aria-selected', 'true')
    for (const name of ['Fetch', 'Pull', 'Push']) expect(screen.queryByRole('button', { name })).toBeNull()
    expect(screen.getByRole('button', { name: 'Open in Finder' })).toBeInTheDocument()
    expect(screen.getByRole('button', { name: 'Open in Terminal' })).toBeInTheDocument()
  })

  it.each([
    ['Open in Finder', 'open_in_file_manager', 'Failed to open in file manager: Failed to open file manager'],
    ['Open in Terminal', 'open_in_terminal', 'Failed to open in terminal: Failed to open Terminal'],
  ])('%s calls %s and reports a failure', async (name, command, text) => {
    const error = vi.spyOn(showToast, 'error').mockImplementation(() => '')
    const message = text.split(': ')[1]
    const bridge = fakeBridge({
      list_branches: () => [],
      list_tags: () => [],
      get_commit_log: () => [],
      [command]: () => {
        throw { code: 'ExecError', details: { message, stderr: '' } }
      },
    })
    render(view(alpha))
    await userEvent.click(screen.getByRole('button', { name }))
    await waitFor(() => expect(error).toHaveBeenCalledWith(text.replace(message, isolated(message))))
    expect(bridge).toHaveBeenCalledWith(command, { path: alpha.path })
  })
})
