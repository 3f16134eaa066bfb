/** One commit of the log, as `get_commit_log` answers it. */
export interface CommitInfo {
  hash: string
  /** First parent first; empty for a root commit. */
  parent_hashes: string[]
  message: string
  author: string
  /** Author date as "%Y-%m-%d %H:%M:%S". */
  date: string
  /** Decorations as git writes them (HEAD -> main, origin/main, tag: 1.0). */
  refs: string[]
}
