import { render, screen } from '@testing-library/react'
import type { ReactElement } from 'react'
import { describe, expect, it } from 'vitest'
import { BranchList } from '@/components/history/branches/branch-list'
import { ChangedFilePath } from '@/components/history/changed-file-path'
import { CommitRefLabels } from '@/components/history/commit-ref-labels'
import { DeleteBranchDialog } from '@/components/history/delete-branch-dialog'
import { DiscardConfirmDialog } from '@/components/history/discard-confirm-dialog'
import { TagList } from '@/components/history/tag-list'
import { IsolatedName } from '@/components/ui/isolated-name'
import { TooltipProvider } from '@/components/ui/tooltip'
import { WorktreeCard } from '@/components/worktrees/worktree-card'
import { branch } from '@/test/fake-history'
import { isolatedName, visibleName } from './visible-name'

const RLO = '\u202E'
const FSI = '\u2068'
const PDI = '\u2069'

describe('visibleName and IsolatedName', () => {
  it.each([
    ['main', 'main'],
    ['feature/login', 'feature/login'],
    ['ブランチ/機能', 'ブランチ/機能'],
    ['עברית', 'עברית'],
    ['<U+202E>', '<U+202E>'],
    [`${RLO}niam-x`, '<U+202E>niam-x'],
    [`${RLO}tag`, '<U+202E>tag'],
    ['a\u200Bb\u200Cc\u200Dd', 'a<U+200B>b<U+200C>c<U+200D>d'],
    ['\u2066x\u2069 \u200Fy\u061C', '<U+2066>x<U+2069> <U+200F>y<U+061C>'],
    ['\uFEFFbom\u00AD', '<U+FEFF>bom<U+00AD>'],
    ['tag\u{E0041}', 'tag<U+E0041>'],
  ])('%j is shown as %j, isolated from the text around it', (name, shown) => {
    expect(visibleName(name)).toBe(shown)
    expect(isolatedName(name)).toBe(FSI + shown + PDI)
    render(<IsolatedName name={name} />)
    const element = screen.getByText(shown, { normalizer: (text) => text })
    expect(getComputedStyle(element).unicodeBidi).toBe('isolate')
  })
})

const noop = () => {}
const NAME = `${RLO}niam-x`
const tree = (name: string) => (
  <BranchList branches={[branch(name)]} onCreateBranch={noop} onDeleteBranch={noop} onSwitchBranch={noop} />
)
const file = (status: string, path: string, old_path: string | null = null) => (
  <ChangedFilePath item={{ path, status, old_path }} />
)
const worktree = { path: `/w/${NAME}`, branch: NAME, head_message: '', is_dirty: false, ahead: 0, behind: 0 }

const shownIn: [string, ReactElement][] = [
  ['the branch tree', tree(NAME)],
  ['the branch tree, as a folder', tree(`${NAME}/a`)],
  ['the tags', <TagList tags={[{ name: NAME }]} />],
  ['the ref labels', <CommitRefLabels refs={['HEAD -> main', NAME]} />],
  ['a changed file', file('modified', `src/${NAME}`)],
  ['a renamed file', file('renamed', NAME, 'old')],
  ['a deleted file', file('deleted', NAME)],
  [
    'the discard confirmation of a rename',
    <DiscardConfirmDialog
      open
      onOpenChange={noop}
      targets={[{ path: NAME, is_untracked: false, status: 'renamed', old_path: 'old' }]}
      onConfirm={noop}
      isDiscarding={false}
    />,
  ],
  [
    'the discard confirmation',
    <DiscardConfirmDialog
      open
      onOpenChange={noop}
      targets={[{ path: NAME, is_untracked: false, status: 'modified', old_path: null }]}
      onConfirm={noop}
      isDiscarding={false}
    />,
  ],
  [
    'a worktree card',
    <WorktreeCard
      worktree={worktree}
      removable
      kelpoInstalled={false}
      kelpoOpening={false}
      onOpen={noop}
      onOpenInKelpo={noop}
      onRemove={async () => {}}
    />,
  ],
]

// The element or one of its ancestors keeps the name's direction to itself.
const isolated = (element: Element | null): boolean =>
  element !== null &&
  (getComputedStyle(element).unicodeBidi === 'isolate' || isolated(element.parentElement))

describe('names with direction controls where the user decides on them', () => {
  it.each(shownIn)('%s shows the mark inside an isolate', (_place, ui) => {
    render(<TooltipProvider>{ui}</TooltipProvider>)
    const endsWithName = (_: string, element: Element | null) =>
      element?.textContent?.endsWith('<U+202E>niam-x') ?? false
    const names = screen.getAllByText(endsWithName)
    const innermost = names[names.length - 1]
    expect(isolated(innermost)).toBe(true)
    expect(document.body.textContent).not.toContain(RLO)
  })
})

it('the delete confirmation names the branch it deletes, marked and isolated in its sentence', () => {
  render(
    <DeleteBranchDialog
      repository={{ name: 'alpha', path: '/r/alpha' }}
      branch={branch(NAME)}
      open
      onOpenChange={noop}
      onDeleted={noop}
    />,
  )
  const sentence = `Are you sure you want to delete branch "${FSI}<U+202E>niam-x${PDI}"?`
  expect(screen.getByText(sentence)).toBeInTheDocument()
})
