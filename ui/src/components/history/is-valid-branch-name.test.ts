import { describe, expect, it } from 'vitest'
import { isValidBranchName } from './is-valid-branch-name'

describe('isValidBranchName', () => {
  it.each([
    '',
    '-x',
    'a b',
    'a\tb',
    'a\u3000b',
    'a\ufeffb',
    'a~1',
    'a^',
    'a:b',
    'a?',
    'a*',
    'a[1',
    'a\\b',
    'a]b',
    'a..b',
    'a.',
    'a.lock',
  ])('refuses %j', (name) => expect(isValidBranchName(name)).toBe(false))

  it.each(['feature/x', 'a.b', 'lock', 'a.locked', '/x', 'x/', 'a//b', 'a\u0001b', 'a-'])(
    'accepts %j',
    (name) => expect(isValidBranchName(name)).toBe(true),
  )
})
