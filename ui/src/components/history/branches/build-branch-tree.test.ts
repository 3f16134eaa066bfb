import { describe, expect, it } from 'vitest'
import { localBranch, remoteBranch } from './branch-fixtures'
import { type BranchTreeNode, buildBranchTree } from './build-branch-tree'

/** The tree as nested [id, totalBranches, hasCurrentBranch, children] entries. */
type Outline = [string, number, boolean, Outline[]]
const outline = (nodes: BranchTreeNode[]): Outline[] =>
  nodes.map((n) => [n.id, n.totalBranches, n.hasCurrentBranch, outline(n.children)])

const local = [
  localBranch('main'),
  localBranch('feature/login', { is_current: true }),
  localBranch('feature/signup'),
  localBranch('fix/a/b'),
]

describe('buildBranchTree', () => {
  it('puts folders first, counts their branches and marks the path of the current branch', () => {
    const expected: Outline[] = [
      [
        'folder:feature',
        2,
        true,
        [
          ['branch:feature/login', 1, true, []],
          ['branch:feature/signup', 1, false, []],
        ],
      ],
      ['folder:fix', 1, false, [['folder:fix/a', 1, false, [['branch:fix/a/b', 1, false, []]]]]],
      ['branch:main', 1, false, []],
    ]
    expect(outline(buildBranchTree(local))).toEqual(expected)
    expect(outline(buildBranchTree([...local].reverse()))).toEqual(expected)
  })

  it('names each node by its segment and keeps the branch on the leaf', () => {
    const [feature, , main] = buildBranchTree(local)
    expect([feature.name, feature.fullPath, feature.isFolder, feature.branch]).toEqual([
      'feature',
      'feature',
      true,
      undefined,
    ])
    expect([feature.children[0].name, feature.children[0].fullPath]).toEqual([
      'login',
      'feature/login',
    ])
    expect(main.branch).toBe(local[0])
  })

  it('orders names by the locale comparison, not by code point', () => {
    const names = buildBranchTree(['Zeta', 'alpha', 'Beta', 'beta'].map((n) => localBranch(n))).map(
      (node) => node.name,
    )
    expect(names).toEqual(['alpha', 'beta', 'Beta', 'Zeta'])
  })

  it('groups remote branches under their remotes', () => {
    const tree = buildBranchTree(
      ['origin/main', 'origin/feature/x', 'upstream/main'].map(remoteBranch),
    )
    expect(tree.map((n) => [n.id, n.totalBranches])).toEqual([
      ['folder:origin', 2],
      ['folder:upstream', 1],
    ])
    expect(tree[0].children.map((n) => n.id)).toEqual([
      'folder:origin/feature',
      'branch:origin/main',
    ])
  })

  it('lets a later branch replace a folder of the same path, in its place', () => {
    // Remotes "a" and "a/b" can give origin-qualified names that collide.
    const tree = buildBranchTree(['a/b/c', 'a/d', 'a/b'].map(remoteBranch))
    expect(outline(tree)).toEqual([
      [
        'folder:a',
        3,
        false,
        [
          ['branch:a/b', 1, false, []],
          ['branch:a/d', 1, false, []],
        ],
      ],
    ])
  })
})
