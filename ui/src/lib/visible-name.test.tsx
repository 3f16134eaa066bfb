import { render, screen } from '@testing-library/react'
import type { ReactElement } from 'react'
import { describe, expect, it } from 'vitest'
import { BranchList } from '@/components/history/branches/branch-list'
import { ChangedFilePath } from '@/components/history/changed-file-path'
import { CommitRefLabels } from '@/components/history/commit-ref-labels'
import { DeleteBranchDialog } from '@/components/history/delete-branch-dialog'
import { DiscardConfirmDialog } from '@/components/history/discard-confirm-dialog'
import { TagList } from '@/components/history/tag-list'
import { BranchChip } from '@/components/repository/branch-chip'
import { IsolatedName } from '@/components/ui/isolated-name'
import { TooltipProvider } from '@/components/ui/tooltip'
import { WorktreeCard } from '@/components/worktrees/worktree-card'
import { branch } from '@/test/fake-history'
import { isolatedName, visibleName } from './visible-name'

const RLO = '\u202E'
const FSI = '\u2068'
const PDI = '\u2069'
const FAMILY = 'fam-\u{1F468}\u200D\u{1F469}\u200D\u{1F467}'
const RAINBOW_FLAG = '\u{1F3F3}\uFE0F\u200D\u{1F308}'
// England's flag: a black flag, the tags "gbeng" and a cancel tag.
const TAG_FLAG = '\u{1F3F4}\u{E0067}\u{E0062}\u{E0065}\u{E006E}\u{E0067}\u{E007F}'
// "I want" in Persian: its non-joiner keeps the prefix's letters apart.
const PERSIAN = '\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645'
const asWritten = (name: string): [string, string] => [name, name]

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
    // Every direction control, wherever it stands, also between letters that take joiners.
    ['a\u202Ab\u202Bc\u202Cd\u202De', 'a<U+202A>b<U+202B>c<U+202C>d<U+202D>e'],
    ['\u2066a\u2067b\u2068c\u2069', '<U+2066>a<U+2067>b<U+2068>c<U+2069>'],
    ['a\u200Eb\u200Fc\u061Cd', 'a<U+200E>b<U+200F>c<U+061C>d'],
    ['\u0628\u200F\u062A\u0915\u202E\u0937', '\u0628<U+200F>\u062A\u0915<U+202E>\u0937'],
    // Format characters of a joining script itself (the Arabic letter mark, number signs, the
    // Syriac abbreviation mark) are marked beside a joiner too; that joiner then joins nothing.
    ['\u0628\u061C\u200C\u062A', '\u0628<U+061C><U+200C>\u062A'],
    ['\u0628\u200D\u061C', '\u0628<U+200D><U+061C>'],
    ['\u0600\u200D\u0628', '<U+0600><U+200D>\u0628'],
    ['\u0710\u200C\u070F', '\u0710<U+200C><U+070F>'],
    // Characters that hide a difference stay marked between such letters too.
    ['\u0628\u200B\u062A\u0628\u2060\u062A', '\u0628<U+200B>\u062A\u0628<U+2060>\u062A'],
    ['\u0915\u00AD\u0937\u2061\u0915\u180E\u0937', '\u0915<U+00AD>\u0937<U+2061>\u0915<U+180E>\u0937'],
    // Emoji sequences keep their joiners: families, skin tones, variation selectors.
    asWritten(FAMILY),
    asWritten('\u{1F468}\u{1F3FB}\u200D\u{1F91D}\u200D\u{1F468}\u{1F3FC}'),
    asWritten('\u{1F469}\u200D\u2764\uFE0F\u200D\u{1F48B}\u200D\u{1F468}'),
    asWritten(RAINBOW_FLAG),
    // A flag of tags is kept whole; tags outside such a flag are marked.
    asWritten(`gb-${TAG_FLAG}`),
    ['\u{1F3F4}\u{E0067}\u{E0062}', '\u{1F3F4}<U+E0067><U+E0062>'],
    ['\u{E0067}\u{E007F}', '<U+E0067><U+E007F>'],
    ['\u{1F3F4}\u{E0001}\u{E007F}', '\u{1F3F4}<U+E0001><U+E007F>'],
    // Joining and Indic scripts keep the joiners between their letters.
    asWritten(PERSIAN),
    asWritten('\u0915\u094D\u200D\u0937 \u0915\u094D\u200C\u0937'),
    asWritten('\u0DC1\u0DCA\u200D\u0DBB\u0DD3'),
    asWritten('\u0710\u200C\u0712'),
    // A joiner that joins nothing is marked: between Latin letters or digits, at the start or end,
    // beside a space, between two scripts, a non-joiner between emoji.
    ['ma\u200Din', 'ma<U+200D>in'],
    ['1\u200C2', '1<U+200C>2'],
    ['\u200Dmain\u200C', '<U+200D>main<U+200C>'],
    ['\u200C\u0645\u06CC\u200D', '<U+200C>\u0645\u06CC<U+200D>'],
    ['\u{1F468}\u200D', '\u{1F468}<U+200D>'],
    ['\u{1F468}\u200D\u{1F469}\u200D', '\u{1F468}\u200D\u{1F469}<U+200D>'],
    ['\u0645\u200C\u06CC\u200C\u200C\u062E', '\u0645\u200C\u06CC<U+200C><U+200C>\u062E'],
    ['\u0645\u06CC \u200C\u062E', '\u0645\u06CC <U+200C>\u062E'],
    ['\u{1F468} \u200D\u{1F469}', '\u{1F468} <U+200D>\u{1F469}'],
    ['\u0915\u200D\u06A9', '\u0915<U+200D>\u06A9'],
    ['\u{1F468}\u200C\u{1F469}', '\u{1F468}<U+200C>\u{1F469}'],
    ['a\u200D\u{1F469}', 'a<U+200D>\u{1F469}'],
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
const worktree = (name: string) => ({
  path: `/w/${name}`,
  branch: name,
  head_message: '',
  is_dirty: false,
  ahead: 0,
  behind: 0,
  status_unreadable: false,
})

const placesOf = (name: string): [string, ReactElement][] => [
  ['the branch tree', tree(name)],
  ['the branch tree, as a folder', tree(`${name}/a`)],
  ['the tags', <TagList tags={[{ name }]} />],
  ['the current branch in the header', <BranchChip branch={branch(name)} />],
  ['the ref labels', <CommitRefLabels refs={['HEAD -> main', name]} />],
  ['a changed file', file('modified', `src/${name}`)],
  ['a renamed file', file('renamed', name, 'old')],
  ['a deleted file', file('deleted', name)],
  [
    'the discard confirmation of a rename',
    <DiscardConfirmDialog
      open
      onOpenChange={noop}
      targets={[{ path: name, is_untracked: false, status: 'renamed', old_path: 'old' }]}
      onConfirm={noop}
      isDiscarding={false}
    />,
  ],
  [
    'the discard confirmation',
    <DiscardConfirmDialog
      open
      onOpenChange={noop}
      targets={[{ path: name, is_untracked: false, status: 'modified', old_path: null }]}
      onConfirm={noop}
      isDiscarding={false}
    />,
  ],
  [
    'a worktree card',
    <WorktreeCard
      worktree={worktree(name)}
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

// Each name, how it is shown, and what the page must not hold: the override itself, or a mark
// where an emoji family's joiners belong.
describe.each([
  ['direction controls', NAME, '<U+202E>niam-x', RLO],
  ['an emoji family', FAMILY, FAMILY, '<U+'],
  ['a Persian non-joiner', PERSIAN, PERSIAN, '<U+'],
])('names with %s where the user decides on them', (_kind, name, shown, absent) => {
  it.each(placesOf(name))('%s shows the name inside an isolate', (_place, ui) => {
    render(<TooltipProvider>{ui}</TooltipProvider>)
    const endsWithName = (_: string, element: Element | null) => element?.textContent?.endsWith(shown) ?? false
    const names = screen.getAllByText(endsWithName)
    const innermost = names[names.length - 1]
    expect(isolated(innermost)).toBe(true)
    expect(document.body.textContent).not.toContain(absent)
  })
})

it.each([
  [NAME, '<U+202E>niam-x'],
  [FAMILY, FAMILY],
  [PERSIAN, PERSIAN],
  ['ma\u200Din', 'ma<U+200D>in'],
])('the delete confirmation names the branch %j it deletes, as %j, isolated in its sentence', (name, shown) => {
  render(
    <DeleteBranchDialog
      repository={{ name: 'alpha', path: '/r/alpha' }}
      branch={branch(name)}
      open
      onOpenChange={noop}
      onDeleted={noop}
    />,
  )
  const sentence = `Are you sure you want to delete branch "${FSI}${shown}${PDI}"?`
  expect(screen.getByText(sentence)).toBeInTheDocument()
})
