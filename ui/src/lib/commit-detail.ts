/** The pseudo hash that stands for the uncommitted changes of the working tree. */
export const WORKING_TREE = 'WORKING_TREE'

/** One changed file of a commit or of the working tree. */
export interface FileChange {
  path: string
  /** "added", "modified", "deleted", "renamed", "copied" or "untracked"; other texts are shown as they are. */
  status: string
  old_path: string | null
}

/** One commit, or the uncommitted changes (`hash` is `WORKING_TREE`), with its changed files. */
export interface CommitDetail {
  hash: string
  message: string
  author: string
  date: string
  files: FileChange[]
  /** Always the empty text. */
  diff: string
}
