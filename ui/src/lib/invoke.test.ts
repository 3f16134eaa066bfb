import { describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/test/fake-bridge'
import { invoke } from './invoke'

describe('invoke', () => {
  it('passes the command and its arguments and resolves with the result', async () => {
    const bridge = fakeBridge({ list_worktrees: () => [{ path: '/r' }] })
    await expect(invoke('list_worktrees', { repoPath: '/r' })).resolves.toEqual([{ path: '/r' }])
    expect(bridge).toHaveBeenCalledWith('list_worktrees', { repoPath: '/r' })
  })

  it('sends an empty record for a command without arguments', async () => {
    const bridge = fakeBridge({ check_requirements: () => true })
    await invoke('check_requirements')
    expect(bridge).toHaveBeenCalledWith('check_requirements', {})
  })

  it.each([
    ['an error record', { code: 'ExecError', details: { message: 'm', stderr: 's' } }],
    ['a rejection text', 'Command nope not found'],
  ])('rejects with %s unchanged', async (_case, rejection) => {
    fakeBridge({
      run: () => {
        throw rejection
      },
    })
    await expect(invoke('run')).rejects.toBe(rejection)
  })

  it('rejects with a text when the page has no bridge', async () => {
    vi.stubGlobal('__OSTREL__', undefined)
    await expect(invoke('check_requirements')).rejects.toBe('Command bridge is not available')
  })
})
