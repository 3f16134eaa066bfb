import { act, screen } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { CreateBranchDialog } from '@/components/history/create-branch-dialog'
import { useBranchSwitch } from '@/components/history/use-branch-switch'
import { useDiscard } from '@/components/history/use-discard'
import { CreateWorktreeDialog } from '@/components/worktrees/create-worktree-dialog'
import { fakeBridge } from '@/test/fake-bridge'
import { branch } from '@/test/fake-history'
import { quickUser, renderWithToaster } from '@/test/render-with-toaster'

const FSI = '\u2068'
const PDI = '\u2069'
const noop = () => {}

// Runs a hook inside the frame's providers, with the toast host beside it.
function withHook<T>(useHook: () => T): { current: T } {
  const result = {} as { current: T }
  function Probe() {
    result.current = useHook()
    return null
  }
  renderWithToaster(<Probe />)
  return result
}

const switchTo = async (name: string, fields = {}) => {
  const switchBranch = withHook(() => useBranchSwitch('/r/alpha', noop))
  await act(() => switchBranch.current(branch(name, fields)))
}

const discardReporting = async (
  name: string,
  failed: { path: string; error: string }[],
  succeeded: string[],
) => {
  fakeBridge({ discard_working_tree_files: () => ({ succeeded, failed }) })
  const discard = withHook(() => useDiscard({ repoPath: '/r/alpha', setSelection: noop }))
  act(() => discard.current.ask([{ path: name, is_untracked: false, status: 'modified', old_path: null }]))
  await act(() => discard.current.confirm())
}

// Each place that puts a name from the repository, or git's words about it, into a sentence: a
// toast, or a dialog's text.
const places: [string, (name: string) => Promise<void>, (shown: string) => string][] = [
  [
    'the switch to a local branch',
    (name) => (fakeBridge({ switch_branch: () => null }), switchTo(name)),
    (shown) => `Switched to branch "${FSI}${shown}${PDI}"`,
  ],
  [
    'the checkout of a remote branch',
    (name) => (fakeBridge({ switch_branch: () => null }), switchTo(name, { is_local: false })),
    (shown) => `Checked out remote branch "${FSI}${shown}${PDI}"`,
  ],
  [
    "a switch with git's warning",
    (name) => (
      fakeBridge({ switch_branch: () => ({ value: null, warning: `hook failed in '${name}'` }) }),
      switchTo(name)
    ),
    (shown) => `Switched to branch "${FSI}${shown}${PDI}", with a warning: ${FSI}hook failed in '${shown}'${PDI}`,
  ],
  [
    "a failed switch, quoting git's error",
    (name) => {
      fakeBridge({
        switch_branch: () => {
          throw { code: 'GitCommandFailed', details: { stderr: `error: pathspec '${name}' did not match` } }
        },
      })
      return switchTo(name)
    },
    (shown) => `ブランチの切り替えに失敗しました: ${FSI}error: pathspec '${shown}' did not match${PDI}`,
  ],
  [
    'a discard that failed for some paths',
    (name) => discardReporting(name, [{ path: name, error: 'busy' }], ['other']),
    (shown) => `Failed to discard some files: ${FSI}${shown}${PDI}`,
  ],
  [
    'a discard that failed for every path',
    (name) => discardReporting(name, [{ path: name, error: `cannot restore '${name}'` }], []),
    (shown) => `Failed to discard some files: ${FSI}cannot restore '${shown}'${PDI}`,
  ],
  [
    "a worktree created with git's warning",
    async (name) => {
      fakeBridge({ create_worktree: () => ({ warning: `hook failed in '${name}'` }) })
      renderWithToaster(
        <CreateWorktreeDialog
          repository={{ name: 'alpha', path: '/r/alpha' }}
          open
          onOpenChange={noop}
          onCreated={noop}
        />,
      )
      const user = quickUser()
      await user.type(screen.getByLabelText('Branch Name'), 'topic')
      await user.click(screen.getByRole('button', { name: 'Create Worktree' }))
    },
    (shown) => `Worktree created, with a warning: ${FSI}hook failed in '${shown}'${PDI}`,
  ],
  [
    'the create-branch dialog, naming the current branch',
    async (name) => {
      fakeBridge({})
      renderWithToaster(
        <CreateBranchDialog
          repository={{ name: 'alpha', path: '/r/alpha' }}
          branches={[branch(name, { is_current: true })]}
          open
          onOpenChange={noop}
          onCreated={noop}
        />,
      )
    },
    (shown) => `省略時はカレントブランチ（${FSI}${shown}${PDI}）から派生します。`,
  ],
]

// Names with a direction override, each isolate control and right-to-left letters; how each is shown.
describe.each([
  ['rlo/\u202Egnp.exe', 'rlo/<U+202E>gnp.exe'],
  ['\u2066a\u2067b\u2068c\u2069d', '<U+2066>a<U+2067>b<U+2068>c<U+2069>d'],
  ['feature/\u05E2\u05D1\u05E8\u05D9\u05EA-1', 'feature/\u05E2\u05D1\u05E8\u05D9\u05EA-1'],
])('the name %j in a message', (name, shown) => {
  it.each(places)('%s shows it marked and isolated', async (_place, happen, sentence) => {
    await happen(name)
    const toast = await screen.findByText(sentence(shown), { normalizer: (text) => text })
    expect(toast).toBeInTheDocument()
  })
})
