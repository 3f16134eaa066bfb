/** One local or remote branch, as `list_branches` answers it. */
export interface BranchInfo {
  /** Short name for a local branch (feature/login), remote-qualified for a remote one (origin/feature/login). */
  name: string
  is_local: boolean
  is_current: boolean
  upstream: string | null
  ahead: number
  behind: number
}

/** One tag, as `list_tags` answers it. */
export interface TagInfo {
  name: string
}
