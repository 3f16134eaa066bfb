import type { BranchInfo } from '@/lib/branch-info'

/** A folder (one path segment shared by several branch names) or a branch leaf. */
export interface BranchTreeNode {
  /** "folder:" or "branch:" followed by `fullPath`. */
  id: string
  /** This level's path segment. */
  name: string
  /** The segments from the root to this level joined by "/"; a branch's full name. */
  fullPath: string
  isFolder: boolean
  branch?: BranchInfo
  /** Folders first, then branches, each group in locale order; empty for a branch. */
  children: BranchTreeNode[]
  /** A branch below (or, for a leaf, the branch itself) is the current one. */
  hasCurrentBranch: boolean
  /** Branches below it at any depth; 1 for a leaf. */
  totalBranches: number
}

interface GrowingNode extends Omit<BranchTreeNode, 'children'> {
  childrenBySegment: Map<string, GrowingNode>
}

/** Splits branch names at "/" into folders, over the branches in the order given. */
export function buildBranchTree(branches: readonly BranchInfo[]): BranchTreeNode[] {
  const roots = new Map<string, GrowingNode>()
  for (const branch of branches) {
    const segments = branch.name.split('/')
    let level = roots
    segments.slice(0, -1).forEach((segment, depth) => {
      let folder = level.get(segment)
      if (folder === undefined) {
        const fullPath = segments.slice(0, depth + 1).join('/')
        folder = growingNode(`folder:${fullPath}`, segment, fullPath, true, false, 0)
        level.set(segment, folder)
      }
      folder.hasCurrentBranch ||= branch.is_current
      folder.totalBranches += 1
      level = folder.childrenBySegment
    })
    const name = segments[segments.length - 1]
    const leaf = growingNode(
      `branch:${branch.name}`,
      name,
      branch.name,
      false,
      branch.is_current,
      1,
    )
    level.set(name, { ...leaf, branch })
  }
  return finish(roots)
}

function growingNode(
  id: string,
  name: string,
  fullPath: string,
  isFolder: boolean,
  hasCurrentBranch: boolean,
  totalBranches: number,
): GrowingNode {
  return {
    id,
    name,
    fullPath,
    isFolder,
    hasCurrentBranch,
    totalBranches,
    childrenBySegment: new Map(),
  }
}

/**
 * Folders before branches, each group by the locale comparison; equal names keep the order in which
 * they were first stored (the sort is stable). Branch names that run on below another branch's
 * name (possible only across remotes with "/" in their names) are not drawn.
 */
function finish(level: Map<string, GrowingNode>): BranchTreeNode[] {
  const nodes = [...level.values()].map(({ childrenBySegment, ...node }) => ({
    ...node,
    children: node.isFolder ? finish(childrenBySegment) : [],
  }))
  return nodes.sort(
    (a, b) => Number(b.isFolder) - Number(a.isFolder) || a.name.localeCompare(b.name),
  )
}
