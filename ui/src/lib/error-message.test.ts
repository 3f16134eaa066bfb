import { describe, expect, it } from 'vitest'
import { errorMessage } from './error-message'

describe('errorMessage', () => {
  it.each([
    ['a thrown exception', new TypeError('boom'), 'boom'],
    ['a record with its own message', { message: 'top', details: { message: 'inner' } }, 'top'],
    [
      'DirtyWorktree',
      { code: 'DirtyWorktree', details: { message: 'Worktree is dirty' } },
      'Worktree is dirty',
    ],
    [
      'ExecError with stderr shows only the summary',
      { code: 'ExecError', details: { message: 'Command git failed', stderr: 'fatal: nope' } },
      'Command git failed',
    ],
    ['AuthFailed with an empty message stays empty', { code: 'AuthFailed', details: { message: '' } }, ''],
    [
      'HookScriptFailed with stderr and empty stdout',
      { code: 'HookScriptFailed', details: { code: 2, stderr: 'hook broke', stdout: '' } },
      'hook broke',
    ],
    [
      'HookScriptFailed with nothing on stderr',
      { code: 'HookScriptFailed', details: { code: 3, stderr: '', stdout: 'out' } },
      'Post-create hook failed with exit code 3',
    ],
    [
      'BranchAlreadyExists',
      { code: 'BranchAlreadyExists', details: { branch: 'feat/x' } },
      'Branch "feat/x" already exists',
    ],
    ['GhqNotFound', { code: 'GhqNotFound' }, 'ghq was not found'],
    ['GitNotFound', { code: 'GitNotFound' }, 'git was not found'],
    ['an unknown variant names its code', { code: 'Strange' }, 'Strange'],
    ['details that are not a record', { code: 'Odd', details: null }, 'Odd'],
    ['a record without code', { foo: 1 }, '{"foo":1}'],
    [
      'a plain rejection text',
      'invalid args `repoPath` for command `list_worktrees`: missing field',
      'invalid args `repoPath` for command `list_worktrees`: missing field',
    ],
    ['null', null, 'null'],
    ['undefined', undefined, 'undefined'],
  ])('%s', (_case, value, expected) => {
    expect(errorMessage(value)).toBe(expected)
  })

  it('copes with a record that cannot be serialised', () => {
    const cyclic: Record<string, unknown> = {}
    cyclic.self = cyclic
    expect(errorMessage(cyclic)).toBe('Unknown error')
  })
})
