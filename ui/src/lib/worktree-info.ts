/** One linked worktree of a repository, as `list_worktrees` answers it. */
export interface WorktreeInfo {
  path: string
  /** Empty on a detached HEAD. */
  branch: string
  head_message: string
  is_dirty: boolean
  ahead: number
  behind: number
  /** git could not read the worktree's status (its folder is gone, say): `is_dirty` tells nothing. */
  status_unreadable: boolean
}
