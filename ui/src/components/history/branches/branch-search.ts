import type { BranchInfo } from '@/lib/branch-info'

/** The search text trimmed and in lower case; a search is active while it is not empty. */
export function branchQuery(searchText: string): string {
  return searchText.trim().toLowerCase()
}

/** The branches whose name contains the query in any case; all of them without a query. */
export function matchBranches(
  branches: readonly BranchInfo[],
  query: string,
): readonly BranchInfo[] {
  if (query === '') return branches
  return branches.filter((branch) => branch.name.toLowerCase().includes(query))
}
