import { screen, waitFor } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/test/fake-bridge'
import { quickUser, renderWithToaster } from '@/test/render-with-toaster'
import type { WorktreeRepoConfig } from './worktree-repo-config'
import { WorktreeSettingsDialog } from './worktree-settings-dialog'
import { isolated } from '@/test/isolated-text'

const user = quickUser()

const repository = { name: 'app', path: '/ghq/example.com/u/app' }

// Settings kept the way git config keeps them: null removes a key, a text sets it.
function fakeStoredSettings(stored: WorktreeRepoConfig) {
  const invoke = fakeBridge({
    get_repo_config: () => ({ ...stored }),
    set_repo_config: (args) => {
      stored = { ...(args as { config: WorktreeRepoConfig }).config }
      return null
    },
  })
  return { invoke, stored: () => stored }
}

function renderDialog(open = true) {
  const onOpenChange = vi.fn()
  const view = renderWithToaster(
    <WorktreeSettingsDialog repository={repository} open={open} onOpenChange={onOpenChange} />,
  )
  const reopen = () => {
    view.rerender(
      <WorktreeSettingsDialog repository={repository} open={false} onOpenChange={onOpenChange} />,
    )
    view.rerender(
      <WorktreeSettingsDialog repository={repository} open onOpenChange={onOpenChange} />,
    )
  }
  return { onOpenChange, reopen }
}

const template = () => screen.getByLabelText('Template Path')
const hook = () => screen.getByLabelText('Post-Create Hook Script (Optional)')
const save = () => user.click(screen.getByRole('button', { name: 'Save changes' }))

describe('WorktreeSettingsDialog', () => {
  it('shows the stored settings, and two empty fields with placeholders when none are set', async () => {
    fakeStoredSettings({ worktree_template: '/wt/{repo}/{branch}', post_create_hook: 'make\n' })
    const { reopen } = renderDialog()
    await waitFor(() => expect(template()).toHaveValue('/wt/{repo}/{branch}'))
    expect(hook()).toHaveValue('make\n')

    fakeStoredSettings({ worktree_template: null, post_create_hook: null })
    reopen()
    await waitFor(() => expect(template()).toHaveValue(''))
    expect(hook()).toHaveValue('')
    expect(template()).toHaveAttribute('placeholder', '{ghq_root}/worktrees/{repo}/{branch}')
    expect(hook()).toHaveAttribute('placeholder', 'npm install\nnpm run dev')
  })

  it.each([
    {
      typed: { template: '', hook: '' },
      sent: { worktree_template: null, post_create_hook: null },
    },
    {
      typed: { template: '   ', hook: '' },
      sent: { worktree_template: '   ', post_create_hook: null },
    },
    {
      typed: { template: '', hook: ' echo hi ' },
      sent: { worktree_template: null, post_create_hook: ' echo hi ' },
    },
  ])('saves $typed as $sent and reads it back the same', async ({ typed, sent }) => {
    const settings = fakeStoredSettings({
      worktree_template: '/old/{branch}',
      post_create_hook: 'old',
    })
    const { onOpenChange, reopen } = renderDialog()
    await waitFor(() => expect(template()).toHaveValue('/old/{branch}'))
    await user.clear(template())
    await user.clear(hook())
    if (typed.template) await user.type(template(), typed.template)
    if (typed.hook) await user.type(hook(), typed.hook)
    await save()

    expect(await screen.findByText('Settings saved successfully')).toBeInTheDocument()
    expect(onOpenChange).toHaveBeenCalledWith(false)
    expect(settings.invoke).toHaveBeenCalledWith('set_repo_config', {
      repoPath: repository.path,
      config: sent,
    })
    reopen()
    await waitFor(() => expect(template()).toHaveValue(typed.template))
    expect(hook()).toHaveValue(typed.hook)
  })

  it('reports a failed load without its text and a failed save with it', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
    fakeBridge({
      get_repo_config: () => {
        throw 'Command get_repo_config not found'
      },
      set_repo_config: () => {
        throw { code: 'ExecError', details: { message: 'Path cannot be empty', stderr: '' } }
      },
    })
    const { onOpenChange } = renderDialog()
    expect(await screen.findByText('Failed to load settings')).toBeInTheDocument()
    expect(consoleError).toHaveBeenCalled()
    await save()
    expect(
      await screen.findByText(`Failed to save settings: ${isolated('Path cannot be empty')}`),
    ).toBeInTheDocument()
    expect(onOpenChange).not.toHaveBeenCalled()
  })

  it('copies a chip to the clipboard, explains it on hover, and reports a refused copy', async () => {
    fakeStoredSettings({ worktree_template: null, post_create_hook: null })
    renderDialog()
    const writeText = vi.fn(async () => {})
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true })
    const chips = ['{ghq_root}', '{repo}', '{branch}', '$OSTREL_ROOT_PATH', '$OSTREL_WORKTREE_PATH']
    for (const chip of chips) expect(screen.getByRole('button', { name: chip })).toBeInTheDocument()

    await user.hover(screen.getByRole('button', { name: '{repo}' }))
    expect(await screen.findByRole('tooltip')).toHaveTextContent(
      '{repo}Repository name (directory name).',
    )
    await user.click(screen.getByRole('button', { name: '{repo}' }))
    expect(writeText).toHaveBeenCalledWith('{repo}')
    expect(await screen.findByText('Copied {repo} to clipboard')).toBeInTheDocument()

    writeText.mockRejectedValueOnce(new Error('denied'))
    await user.click(screen.getByRole('button', { name: '$OSTREL_WORKTREE_PATH' }))
    expect(await screen.findByText('Failed to copy to clipboard')).toBeInTheDocument()
  })
})
