import { describe, expect, it } from 'vitest'
import { filterRepositories } from './filter-repositories'

const repos = [
  { name: 'ostrel', path: '/ghq/example.com/team/ostrel' },
  { name: 'Tools', path: '/ghq/example.com/other/Tools' },
  { name: 'my app', path: '/ghq/example.com/team/my app' },
  { name: 'site', path: '/ghq/example.com/Web Stuff/site' },
]

describe('filterRepositories', () => {
  it.each([
    ['an empty text keeps everything', '', ['ostrel', 'Tools', 'my app', 'site']],
    ['capitals match lower case names', 'OSTR', ['ostrel']],
    ['lower case matches capitals', 'tools', ['Tools']],
    ['a parent folder in the path matches', 'team', ['ostrel', 'my app']],
    ['one blank keeps only names or paths with a blank', ' ', ['my app', 'site']],
    ['the text is not trimmed', ' ostrel', []],
    ['no match', 'zzz', []],
  ])('%s', (_case, search, expected) => {
    expect(filterRepositories(repos, search).map((r) => r.name)).toEqual(expected)
  })
})
