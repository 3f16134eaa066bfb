import type { BranchInfo } from '@/lib/branch-info'

export function localBranch(name: string, fields: Partial<BranchInfo> = {}): BranchInfo {
  return { name, is_local: true, is_current: false, upstream: null, ahead: 0, behind: 0, ...fields }
}

export function remoteBranch(name: string): BranchInfo {
  return { name, is_local: false, is_current: false, upstream: null, ahead: 0, behind: 0 }
}
