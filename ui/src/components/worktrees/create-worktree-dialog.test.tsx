import { screen, waitFor } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/test/fake-bridge'
import { quickUser, renderWithToaster } from '@/test/render-with-toaster'
import { CreateWorktreeDialog } from './create-worktree-dialog'
import { isolated } from '@/test/isolated-text'

const user = quickUser()

const repository = { name: 'app', path: '/ghq/example.com/u/app' }
const invalidName =
  "Invalid branch name. Avoid spaces, special characters (~^:?*[\\]), and names starting with '-'."

function renderDialog(
  createWorktree: (args: object) => unknown = () => ({ code: 0, stdout: '', stderr: '' }),
) {
  const invoke = fakeBridge({ create_worktree: createWorktree })
  const onOpenChange = vi.fn()
  const onCreated = vi.fn()
  renderWithToaster(
    <CreateWorktreeDialog
      repository={repository}
      open
      onOpenChange={onOpenChange}
      onCreated={onCreated}
    />,
  )
  return { invoke, onOpenChange, onCreated }
}

async function fill({
  branch,
  base,
  newBranch = true,
}: {
  branch: string
  base?: string
  newBranch?: boolean
}) {
  if (branch) await user.type(screen.getByLabelText('Branch Name'), branch)
  if (base) await user.type(screen.getByLabelText('Base Branch / Commit (Optional)'), base)
  if (!newBranch) await user.click(screen.getByLabelText('Create as a new branch'))
}
const pressCreate = () => user.click(screen.getByRole('button', { name: 'Create Worktree' }))

describe('CreateWorktreeDialog refusals', () => {
  it.each([
    { branch: '   ', toast: 'Branch name is required' },
    { branch: 'a b', toast: invalidName },
    { branch: 'topic.lock', toast: invalidName },
    { branch: 'a..b', toast: invalidName },
    { branch: 'a]b', toast: invalidName },
    { branch: '-x', toast: invalidName },
  ])('refuses "$branch" before calling anything', async ({ branch, toast }) => {
    const { invoke } = renderDialog()
    await fill({ branch })
    await pressCreate()
    expect(await screen.findByText(toast)).toBeInTheDocument()
    expect(invoke).not.toHaveBeenCalled()
  })

  it('creates nothing on Enter', async () => {
    const { invoke } = renderDialog()
    await user.type(screen.getByLabelText('Branch Name'), 'topic{Enter}')
    expect(invoke).not.toHaveBeenCalled()
  })
})

describe('CreateWorktreeDialog creation', () => {
  it.each([
    {
      name: 'a new branch from a trimmed base',
      fields: { branch: '  feature/x ', base: ' main ' },
      sent: { branch: 'feature/x', newBranch: true, baseBranch: 'main' },
    },
    {
      name: 'a new branch from HEAD',
      fields: { branch: 'topic' },
      sent: { branch: 'topic', newBranch: true, baseBranch: null },
    },
    {
      name: 'an existing branch, the hidden base still sent',
      fields: { branch: 'topic', base: 'old', newBranch: false },
      sent: { branch: 'topic', newBranch: false, baseBranch: 'old' },
    },
  ])('sends $name', async ({ fields, sent }) => {
    const { invoke } = renderDialog()
    await fill(fields)
    if (fields.newBranch === false)
      expect(screen.queryByLabelText('Base Branch / Commit (Optional)')).toBeNull()
    await pressCreate()
    await waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('create_worktree', {
        repoPath: repository.path,
        ...sent,
      }),
    )
  })

  it('a hook that succeeds gives only the success toast, empties the fields and closes', async () => {
    const { onOpenChange, onCreated } = renderDialog(() => ({
      code: 0,
      stdout: 'installed 12 packages',
      stderr: '',
    }))
    await fill({ branch: 'topic', base: 'main', newBranch: false })
    await pressCreate()
    expect(await screen.findByText('Worktree created successfully')).toBeInTheDocument()
    expect(screen.queryByText(/installed 12 packages/)).toBeNull()
    expect(onOpenChange).toHaveBeenCalledWith(false)
    expect(onCreated).toHaveBeenCalledOnce()
    expect(screen.getByLabelText('Branch Name')).toHaveValue('')
    expect(screen.getByLabelText('Create as a new branch')).toBeChecked()
    expect(screen.getByLabelText('Base Branch / Commit (Optional)')).toHaveValue('')
  })

  it('a worktree made although git then failed is a warning, and the dialog closes and lists', async () => {
    const warning =
      'The worktree was created at /ghq/worktrees/app/topic, but git then reported a failure ' +
      '(its post-checkout hook failed); the post-create hook was not run:\ngit-lfs was not found'
    const { onOpenChange, onCreated } = renderDialog(() => ({
      code: 0,
      stdout: '',
      stderr: '',
      warning,
    }))
    await fill({ branch: 'topic' })
    await pressCreate()
    expect(
      // The toast's text with its line break read as a blank, as the matcher reads the page.
      await screen.findByText(`Worktree created, with a warning: ${isolated(warning.replace('\n', ' '))}`),
    ).toBeInTheDocument()
    expect(screen.queryByText('Worktree created successfully')).toBeNull()
    expect(onOpenChange).toHaveBeenCalledWith(false)
    expect(onCreated).toHaveBeenCalledOnce()
    expect(screen.getByLabelText('Branch Name')).toHaveValue('')
  })

  it.each([
    { stderr: 'npm: not found\n', toast: `Failed to create worktree: ${isolated('npm: not found')}` },
    {
      stderr: '',
      toast: `Failed to create worktree: ${isolated('Post-create hook failed with exit code 3')}`,
    },
  ])(
    'a failing hook ($stderr) is reported and the new worktree listed',
    async ({ stderr, toast }) => {
      const { onOpenChange, onCreated } = renderDialog(() => {
        throw { code: 'HookScriptFailed', details: { code: 3, stderr, stdout: '' } }
      })
      await fill({ branch: 'topic' })
      await pressCreate()
      expect(await screen.findByText(toast)).toBeInTheDocument()
      expect(onCreated).toHaveBeenCalledOnce()
      expect(onOpenChange).not.toHaveBeenCalled()
      expect(screen.getByLabelText('Branch Name')).toHaveValue('topic')
    },
  )

  it('a failure in git keeps the dialog and lists nothing again', async () => {
    const { onOpenChange, onCreated } = renderDialog(() => {
      throw {
        code: 'ExecError',
        details: { message: 'Command git failed', stderr: 'already exists' },
      }
    })
    await fill({ branch: 'topic' })
    await pressCreate()
    expect(
      await screen.findByText(`Failed to create worktree: ${isolated('Command git failed')}`),
    ).toBeInTheDocument()
    expect(onCreated).not.toHaveBeenCalled()
    expect(onOpenChange).not.toHaveBeenCalled()
  })

  it('reads "Creating..." with both buttons disabled while the call runs', async () => {
    let finish = () => {}
    renderDialog(
      () => new Promise((done) => (finish = () => done({ code: 0, stdout: '', stderr: '' }))),
    )
    await fill({ branch: 'topic' })
    await pressCreate()
    expect(screen.getByRole('button', { name: 'Creating...' })).toBeDisabled()
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled()
    finish()
    expect(await screen.findByRole('button', { name: 'Create Worktree' })).toBeEnabled()
  })
})
