import { screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import type { BranchInfo } from '@/lib/branch-info'
import { fakeBridge } from '@/test/fake-bridge'
import { renderWithToaster } from '@/test/render-with-toaster'
import { CreateBranchDialog } from './create-branch-dialog'
import { isolated } from '@/test/isolated-text'

const repository = { name: 'alpha', path: '/ghq/h/u/alpha' }
const branch = (name: string, is_local = true, is_current = false): BranchInfo => ({
  name,
  is_local,
  is_current,
  upstream: null,
  ahead: 0,
  behind: 0,
})
const INVALID_NAME =
  '無効なブランチ名です。空白や記号（~^:?*[\\]）、ハイフン始まりは使用できません。'
const branches = [branch('main', true, true), branch('topic'), branch('origin/main', false)]

function renderDialog(handlers: Parameters<typeof fakeBridge>[0], list = branches) {
  const invoke = fakeBridge(handlers)
  const onOpenChange = vi.fn()
  const onCreated = vi.fn()
  const ui = (open: boolean) => (
    <CreateBranchDialog
      repository={repository}
      branches={list}
      open={open}
      onOpenChange={onOpenChange}
      onCreated={onCreated}
    />
  )
  const view = renderWithToaster(ui(true))
  return { invoke, onOpenChange, onCreated, setOpen: (open: boolean) => view.rerender(ui(open)) }
}

const nameField = () => screen.getByLabelText('Branch Name')
const startField = () => screen.getByLabelText('Source Branch / Tag / Commit')
const checkoutBox = () =>
  screen.getByRole('checkbox', { name: 'Checkout this branch after creation' })
const createButton = () => screen.getByRole('button', { name: 'Create' })

describe('CreateBranchDialog', () => {
  it.each([
    ['', 'Branch Name is required'],
    ['   ', 'Branch Name is required'],
    ['a b', INVALID_NAME],
    ['-x', INVALID_NAME],
    [' topic ', 'ブランチ「topic」は既に存在します。'],
  ])('refuses %j in the page: %s', async (typed, toast) => {
    const { invoke, onOpenChange } = renderDialog({})
    if (typed) await userEvent.type(nameField(), typed)
    await userEvent.click(createButton())
    expect(await screen.findByText(toast)).toBeInTheDocument()
    expect(invoke).not.toHaveBeenCalled()
    expect(onOpenChange).not.toHaveBeenCalled()
  })

  it('creates the trimmed name from the trimmed start point, switches to it and resets', async () => {
    const { invoke, onOpenChange, onCreated, setOpen } = renderDialog({
      create_branch: () => null,
      switch_branch: () => null,
    })
    expect(nameField()).toHaveFocus()
    expect(startField()).toHaveAttribute('placeholder', `${isolated('main')} (デフォルト)`)
    expect(
      screen.getByText(`省略時はカレントブランチ（${isolated('main')}）から派生します。`),
    ).toBeInTheDocument()
    await userEvent.type(nameField(), '  feature/x ')
    await userEvent.type(startField(), ' v1.0 ')
    await userEvent.click(createButton())
    expect(await screen.findByText('Branch created successfully')).toBeInTheDocument()
    expect(invoke.mock.calls).toEqual([
      ['create_branch', { targetPath: repository.path, branchName: 'feature/x', startPoint: 'v1.0' }],
      ['switch_branch', { targetPath: repository.path, branchName: 'feature/x' }],
    ])
    expect(onOpenChange).toHaveBeenCalledWith(false)
    expect(onCreated).toHaveBeenCalledOnce()

    setOpen(false)
    setOpen(true)
    expect(nameField()).toHaveValue('')
    expect(startField()).toHaveValue('')
    expect(checkoutBox()).toHaveAttribute('data-state', 'checked')
  })

  it('sends a remote branch’s name and a blank start point as null, without checkout', async () => {
    const { invoke } = renderDialog({ create_branch: () => null })
    await userEvent.type(nameField(), 'origin/main')
    await userEvent.type(startField(), '   ')
    await userEvent.click(checkoutBox())
    await userEvent.click(createButton())
    await screen.findByText('Branch created successfully')
    expect(invoke.mock.calls).toEqual([
      [
        'create_branch',
        { targetPath: repository.path, branchName: 'origin/main', startPoint: null },
      ],
    ])
  })

  it("tells git's warning when the switch happened but its hook then failed", async () => {
    const warning = 'The post-checkout hook failed after the switch: hook says no'
    renderDialog({ create_branch: () => null, switch_branch: () => ({ value: null, warning }) })
    await userEvent.type(nameField(), 'feature/x')
    await userEvent.click(createButton())
    expect(await screen.findByText('Branch created successfully')).toBeInTheDocument()
    expect(
      await screen.findByText(
        `Switched to branch "${isolated('feature/x')}", with a warning: ${isolated(warning)}`,
      ),
    ).toBeInTheDocument()
  })

  it('still succeeds when the switch fails, and keeps the fields when git refuses', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    let refuse = false
    const { onCreated, onOpenChange, setOpen } = renderDialog(
      {
        create_branch: () => {
          if (!refuse) return null
          throw { code: 'ExecError', details: { message: 'Command git failed', stderr: 'fatal' } }
        },
        switch_branch: () => {
          throw { code: 'DirtyWorktree', details: { message: 'Worktree is dirty' } }
        },
      },
      [branch('feature', true, false)],
    )
    expect(startField()).toHaveAttribute('placeholder', 'HEAD (デフォルト)')
    await userEvent.type(nameField(), 'one')
    await userEvent.click(createButton())
    expect(await screen.findByText('Branch created successfully')).toBeInTheDocument()
    expect(warn).toHaveBeenCalledWith('ブランチの自動切り替えに失敗しました:', expect.anything())
    expect(onCreated).toHaveBeenCalledOnce()

    refuse = true
    onOpenChange.mockClear()
    await userEvent.type(nameField(), 'two')
    await userEvent.type(startField(), 'nowhere')
    await userEvent.click(createButton())
    expect(await screen.findByText(`ブランチ作成に失敗しました: ${isolated('Command git failed')}`)).toBeInTheDocument()
    expect(onOpenChange).not.toHaveBeenCalled()
    // Closed without creating and opened again: what was typed is still there.
    setOpen(false)
    setOpen(true)
    expect(nameField()).toHaveValue('two')
    expect(startField()).toHaveValue('nowhere')
  })

  it('disables the fields and buttons while git works', async () => {
    let finish: () => void = () => {}
    renderDialog({ create_branch: () => new Promise<null>((r) => (finish = () => r(null))) })
    await userEvent.type(nameField(), 'slow')
    await userEvent.click(checkoutBox())
    await userEvent.click(createButton())
    expect(screen.getByRole('button', { name: 'Loading...' })).toBeDisabled()
    const cancel = screen.getByRole('button', { name: 'Cancel' })
    for (const control of [nameField(), startField(), checkoutBox(), cancel]) {
      expect(control).toBeDisabled()
    }
    finish()
    await waitFor(() => expect(nameField()).toBeEnabled())
  })
})
