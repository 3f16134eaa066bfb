import { describe, expect, it } from 'vitest'
import { splitFilePath } from './split-file-path'

describe('splitFilePath', () => {
  it.each([
    ['src/app/main.ts', 'src/app/', 'main.ts'],
    ['src\\app\\main.ts', 'src\\app\\', 'main.ts'],
    ['a/b\\c', 'a/b\\', 'c'],
    ['a\\b/c', 'a\\b/', 'c'],
    ['README', '', 'README'],
    ['dir/', 'dir/', ''],
    ['', '', ''],
  ])('%j → dir %j, file %j', (path, dir, file) => {
    expect(splitFilePath(path)).toEqual({ dir, file })
  })
})
