/** One linked worktree of a repository, as `list_worktrees` answers it. */
export interface WorktreeInfo {
  path: string
  /** Empty on a detached HEAD. */
  branch: string
  head_message: string
  is_dirty: boolean
  ahead: number
  behind: number
}
